zav_fuzz(library_table LIBS libformat)
target_sources(fuzz_library_table PRIVATE ${CMAKE_SOURCE_DIR}/tools/zavpack/LibraryTable.cpp)
target_include_directories(fuzz_library_table PRIVATE ${CMAKE_SOURCE_DIR}/tools/zavpack)
