add_library(tesk_warnings INTERFACE)
target_compile_options(tesk_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow
  -Wnon-virtual-dtor -Wno-gnu-statement-expression -Wno-pedantic)
