zav_fuzz(version_file LIBS foundation)
target_sources(fuzz_version_file PRIVATE ${CMAKE_SOURCE_DIR}/environment/UpdateSync.cpp)
target_include_directories(fuzz_version_file PRIVATE ${CMAKE_SOURCE_DIR}/environment)
