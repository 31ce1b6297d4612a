# The example projects: each examples/<name>.zh (readable source) becomes the
# project file zav_l/<name>.zav that zavide's examples window lists.
file(GLOB _zav_examples CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/examples/*.zh)
set(_zav_example_outputs)
foreach(_src ${_zav_examples})
  get_filename_component(_name ${_src} NAME_WE)
  set(_out ${ZAV_BIN_DIR}/zav_l/${_name}.zav)
  add_custom_command(OUTPUT ${_out}
                     COMMAND zavproject ${_src} ${_out}
                     DEPENDS zavproject ${_src}
                     COMMENT "Enciphering example ${_name}"
                     VERBATIM)
  list(APPEND _zav_example_outputs ${_out})
endforeach()
add_custom_target(zav_examples ALL DEPENDS ${_zav_example_outputs})
