zav_fuzz(catalogue_load LIBS translation)
target_include_directories(fuzz_catalogue_load PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
