# Third-party libraries as imported targets, one spelling for both targets:
# Debian's packages on Linux; on Windows a prefix built by scripts/setup-mingw-deps.sh.
if(WIN32)
  if(NOT TESK_DEPS_PREFIX)
    message(FATAL_ERROR "TESK_DEPS_PREFIX must name the mingw dependency prefix")
  endif()
  set(inc ${TESK_DEPS_PREFIX}/include)
  set(lib ${TESK_DEPS_PREFIX}/lib)

  add_library(dep_fmt INTERFACE)
  target_include_directories(dep_fmt SYSTEM INTERFACE ${inc})
  target_compile_definitions(dep_fmt INTERFACE FMT_HEADER_ONLY)

  add_library(dep_json INTERFACE)
  target_include_directories(dep_json SYSTEM INTERFACE ${inc})

  add_library(dep_yaml STATIC IMPORTED)
  set_target_properties(dep_yaml PROPERTIES IMPORTED_LOCATION ${lib}/libyaml-cpp.a
    INTERFACE_INCLUDE_DIRECTORIES ${inc} INTERFACE_COMPILE_DEFINITIONS YAML_CPP_STATIC_DEFINE)

  add_library(dep_zlib STATIC IMPORTED)
  set_target_properties(dep_zlib PROPERTIES IMPORTED_LOCATION ${lib}/libz.a
    INTERFACE_INCLUDE_DIRECTORIES ${inc})

  add_library(dep_png STATIC IMPORTED)
  set_target_properties(dep_png PROPERTIES IMPORTED_LOCATION ${lib}/libpng16.a
    INTERFACE_INCLUDE_DIRECTORIES ${inc} INTERFACE_LINK_LIBRARIES dep_zlib)

  add_library(dep_jpeg STATIC IMPORTED)
  set_target_properties(dep_jpeg PROPERTIES IMPORTED_LOCATION ${lib}/libjpeg.a
    INTERFACE_INCLUDE_DIRECTORIES ${inc})

  add_library(dep_httplib INTERFACE)
  target_include_directories(dep_httplib SYSTEM INTERFACE ${inc})
  target_link_libraries(dep_httplib INTERFACE ws2_32 crypt32)

  add_library(dep_gtest INTERFACE)
  target_include_directories(dep_gtest SYSTEM INTERFACE ${inc})
  target_link_libraries(dep_gtest INTERFACE ${lib}/libgmock.a ${lib}/libgtest.a)

  # One self-contained .exe: no mingw runtime DLLs to ship or to find under Wine.
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  find_package(fmt REQUIRED)
  find_package(nlohmann_json REQUIRED)
  find_package(yaml-cpp REQUIRED)
  find_package(Threads REQUIRED)
  find_package(ZLIB REQUIRED)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)

  add_library(dep_fmt INTERFACE)
  target_link_libraries(dep_fmt INTERFACE fmt::fmt)
  add_library(dep_json INTERFACE)
  target_link_libraries(dep_json INTERFACE nlohmann_json::nlohmann_json)
  add_library(dep_yaml INTERFACE)
  target_link_libraries(dep_yaml INTERFACE yaml-cpp)
  add_library(dep_zlib INTERFACE)
  target_link_libraries(dep_zlib INTERFACE ZLIB::ZLIB)
  add_library(dep_png INTERFACE)
  target_link_libraries(dep_png INTERFACE PNG::PNG dep_zlib)
  add_library(dep_jpeg INTERFACE)
  target_link_libraries(dep_jpeg INTERFACE JPEG::JPEG)
  # cpp-httplib's single header, built in without TLS (scripts/httplib-header.sh puts it there).
  set(TESK_HTTPLIB_DIR /var/cache/tesk-printer/httplib CACHE PATH "Folder of the single httplib.h")
  if(NOT EXISTS ${TESK_HTTPLIB_DIR}/httplib.h)
    message(FATAL_ERROR "falta ${TESK_HTTPLIB_DIR}/httplib.h: ejecuta scripts/setup.sh")
  endif()
  add_library(dep_httplib INTERFACE)
  target_include_directories(dep_httplib SYSTEM INTERFACE ${TESK_HTTPLIB_DIR})
  target_link_libraries(dep_httplib INTERFACE Threads::Threads)
  if(TESK_BUILD_TESTS)
    find_package(GTest REQUIRED)
    add_library(dep_gtest INTERFACE)
    target_link_libraries(dep_gtest INTERFACE GTest::gmock GTest::gtest)
  endif()
endif()

# httplib listens with a backlog of 5: a burst of connections (a till page opening several at
# once, a load test) overflowed it and the dropped ones waited a second for their SYN retry.
# One value for every file that includes the header, since it shapes inline code.
target_compile_definitions(dep_httplib INTERFACE CPPHTTPLIB_LISTEN_BACKLOG=1024)
