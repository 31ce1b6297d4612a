zav_bench(vb_lexer LIBS editor translation)
target_include_directories(bench_vb_lexer PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(bench_vb_lexer PRIVATE ZAV_BIN_DIR="${ZAV_BIN_DIR}"
                                                  ZAV_EDITOR_GOLDEN="${CMAKE_SOURCE_DIR}/tests/editor/golden")
