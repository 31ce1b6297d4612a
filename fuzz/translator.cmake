zav_fuzz(translator LIBS translation)
target_include_directories(fuzz_translator PRIVATE ${CMAKE_SOURCE_DIR}/tests/translation ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(fuzz_translator PRIVATE ZAV_BIN_DIR="${ZAV_BIN_DIR}")
