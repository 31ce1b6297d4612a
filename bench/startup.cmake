# zavide's start-up in the process (own main: it needs a QApplication).
add_executable(bench_startup startup_bench.cpp)
target_link_libraries(bench_startup PRIVATE environment benchmark::benchmark Qt6::Test)
target_compile_definitions(bench_startup PRIVATE ZAV_BIN_DIR="${ZAV_BIN_DIR}")
set_target_properties(bench_startup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_include_directories(bench_startup PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
