zav_fuzz(reverse LIBS translation)
target_include_directories(fuzz_reverse PRIVATE ${CMAKE_SOURCE_DIR}/tests/translation ${CMAKE_SOURCE_DIR}/tests/support)
