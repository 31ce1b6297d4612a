# The default core library and the example SDKs.
zav_pack_library(core_library.zvt core.zvl)

# SDK folders are copied whole into zav/SDK/.
file(GLOB_RECURSE _zav_sdk_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/SDK/*)
set(_zav_sdk_outputs)
foreach(_f ${_zav_sdk_files})
  file(RELATIVE_PATH _rel ${CMAKE_CURRENT_SOURCE_DIR}/SDK ${_f})
  set(_out ${ZAV_BIN_DIR}/zav/SDK/${_rel})
  add_custom_command(OUTPUT ${_out} COMMAND ${CMAKE_COMMAND} -E copy ${_f} ${_out} DEPENDS ${_f} VERBATIM)
  list(APPEND _zav_sdk_outputs ${_out})
endforeach()
add_custom_target(zav_sdk_folders ALL DEPENDS ${_zav_sdk_outputs})
