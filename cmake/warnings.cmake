add_library(tesk_warnings INTERFACE)
# TRY is a GNU statement expression, hence no -Wpedantic. GCC 12's -Wrestrict misfires on
# libstdc++'s own std::string code at -O2 (a known false positive), so it is left out.
target_compile_options(tesk_warnings INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-restrict)
