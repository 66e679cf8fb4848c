# digestpad_windows_gui_program(TARGET NAME ICON DESCRIPTION): makes TARGET the
# Windows GUI program NAME.exe, with the icon data/windows/ICON.ico (made from
# data/icons/ICON.svg by scripts/make-windows-icons.sh), a manifest (common
# controls 6, per-monitor DPI awareness, beside what packaging/windows/ gives
# the command-line tools) and a version resource.
function(digestpad_windows_gui_program target name icon description)
  set(NAME ${name})
  set(ICON ${icon})
  set(DESCRIPTION ${description})
  set(VERSION ${PROJECT_VERSION})
  string(REPLACE "." "," VERSION_COMMAS ${PROJECT_VERSION})
  set(ICON_FILE "${PROJECT_SOURCE_DIR}/data/windows/${icon}.ico")
  set(MANIFEST_FILE "${CMAKE_CURRENT_BINARY_DIR}/${name}.manifest")
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/program.manifest.in ${MANIFEST_FILE} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/program.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}.rc PROPERTIES
    OBJECT_DEPENDS "${ICON_FILE};${MANIFEST_FILE}")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} WIN32_EXECUTABLE ON)
  # Only Windows' own DLLs, and nothing of the programs' symbols left in them.
  target_link_options(${target} PRIVATE -s)
endfunction()
