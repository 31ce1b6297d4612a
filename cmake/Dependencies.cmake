# Every external library, found once and exposed as an imported target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Network Test)
set(CMAKE_AUTOMOC OFF)

pkg_check_modules(PCRE2_16 REQUIRED IMPORTED_TARGET libpcre2-16)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(HOGWEED REQUIRED IMPORTED_TARGET hogweed)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# On X11 the windows read the frame extents the window manager states.
pkg_check_modules(XCB IMPORTED_TARGET xcb)
find_package(pugixml REQUIRED)

find_library(UNISTRING_LIBRARY NAMES unistring REQUIRED)
find_path(UNISTRING_INCLUDE_DIR NAMES uninorm.h REQUIRED)
add_library(zav::unistring UNKNOWN IMPORTED)
set_target_properties(zav::unistring PROPERTIES IMPORTED_LOCATION ${UNISTRING_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES ${UNISTRING_INCLUDE_DIR})

if(NOT ZAV_FUZZ)
  find_package(GTest REQUIRED)
  # The tests' HTTPS server and its certificates.
  find_package(OpenSSL REQUIRED)
  if(ZAV_BENCH)
    find_package(benchmark REQUIRED)
  endif()
endif()

# zav_module(name [QT] LIBS ...): a library target of all .cpp files of the folder.
function(zav_module name)
  cmake_parse_arguments(M "QT" "" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER _sources EXCLUDE REGEX ".*/main\\.cpp$")
  if(NOT _sources)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp "// no sources yet\n")
    set(_sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_LIBS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  if(M_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()
