# Raster images. raster_tool makes the synthetic pictures, prints one to a file, and is what the
# peak memory of one conversion is measured on (under /usr/bin/time -v, or Wine).
add_executable(raster_tool ${CMAKE_CURRENT_LIST_DIR}/raster_tool.cpp)
target_link_libraries(raster_tool PRIVATE tesk_escpos tesk_escpos_testing tesk_warnings)

# Google Benchmark is Debian's libbenchmark-dev; the Windows prefix has no build of it.
if(NOT WIN32)
  find_package(benchmark REQUIRED)
  add_executable(raster_bench ${CMAKE_CURRENT_LIST_DIR}/raster_bench.cpp)
  target_link_libraries(raster_bench PRIVATE tesk_escpos tesk_escpos_testing benchmark::benchmark
    tesk_warnings)
  add_executable(job_bench ${CMAKE_CURRENT_LIST_DIR}/job_bench.cpp)
  target_link_libraries(job_bench PRIVATE tesk_server benchmark::benchmark tesk_warnings)
endif()
