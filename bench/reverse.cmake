zav_bench(reverse LIBS translation)
target_include_directories(bench_reverse PRIVATE ${CMAKE_SOURCE_DIR}/tests/translation ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(bench_reverse PRIVATE ZAV_BIN_DIR="${ZAV_BIN_DIR}")
