# One keystroke in the main editor of a 100,000-line file (own main: it needs a
# QApplication).
add_executable(bench_keystroke keystroke_bench.cpp)
target_link_libraries(bench_keystroke PRIVATE environment benchmark::benchmark Qt6::Test)
target_compile_definitions(bench_keystroke PRIVATE ZAV_BIN_DIR="${ZAV_BIN_DIR}")
set_target_properties(bench_keystroke PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_include_directories(bench_keystroke PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
