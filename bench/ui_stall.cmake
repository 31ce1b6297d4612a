# The user-interface thread's longest stall while typing with the PHP view shown
# (own main: it needs a QApplication).
add_executable(bench_ui_stall ui_stall_bench.cpp)
target_link_libraries(bench_ui_stall PRIVATE environment benchmark::benchmark Qt6::Test)
target_compile_definitions(bench_ui_stall PRIVATE ZAV_BIN_DIR="${ZAV_BIN_DIR}")
set_target_properties(bench_ui_stall PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_include_directories(bench_ui_stall PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
