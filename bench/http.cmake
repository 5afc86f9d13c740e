add_executable(bench_http_servers ${CMAKE_CURRENT_LIST_DIR}/http_servers.cpp)
target_link_libraries(bench_http_servers PRIVATE tesk_base tesk_config tesk_server dep_httplib tesk_warnings)

# The network printer that POST /print is measured against (Linux only: plain POSIX sockets).
if(NOT WIN32)
  add_executable(printer_sink ${CMAKE_CURRENT_LIST_DIR}/printer_sink.cpp)
  target_link_libraries(printer_sink PRIVATE Threads::Threads tesk_warnings)
endif()
