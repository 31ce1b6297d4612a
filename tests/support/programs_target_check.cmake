# The start command's target builds the programs and their data, and none of
# the tests or benchmarks. Run with -DNINJA=... -DBUILD_DIR=... -DSOURCE_DIR=...
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t inputs programs
                OUTPUT_VARIABLE _inputs RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "ninja could not list the inputs of 'programs'")
endif()
foreach(_needed environment/main.cpp libtool/main.cpp data/core_library.zvt data/examples/)
  string(FIND "${_inputs}" "${SOURCE_DIR}/${_needed}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "'programs' does not build from ${_needed}")
  endif()
endforeach()
foreach(_unwanted tests bench fuzz)
  string(FIND "${_inputs}" "${SOURCE_DIR}/${_unwanted}/" _at)
  if(NOT _at EQUAL -1)
    message(FATAL_ERROR "'programs' builds from ${_unwanted}/")
  endif()
endforeach()
