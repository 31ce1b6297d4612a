zav_fuzz(project_file LIBS libformat PkgConfig::NETTLE)
target_sources(fuzz_project_file PRIVATE ${CMAKE_SOURCE_DIR}/libtool/ProjectFile.cpp)
target_include_directories(fuzz_project_file PRIVATE ${CMAKE_SOURCE_DIR}/libtool)
target_compile_definitions(fuzz_project_file PRIVATE ZAV_TOOL_PROJECT_KEY="${ZAV_TOOL_PROJECT_KEY}")
