zav_bench(translator LIBS translation)
target_include_directories(bench_translator PRIVATE ${CMAKE_SOURCE_DIR}/tests/translation ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(bench_translator PRIVATE ZAV_BIN_DIR="${ZAV_BIN_DIR}")
