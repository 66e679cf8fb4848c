# digestpad_windows_program(TARGET DESCRIPTION): on Windows, TARGET gets a
# version resource with the project's version and an application manifest
# (packaging/windows/), and takes its arguments in UTF-16 whatever main's
# argv holds (platform/StandardStreams.h). Elsewhere it does nothing.
function(digestpad_windows_program target description)
  if(NOT WIN32)
    return()
  endif()
  set(NAME ${target})
  set(DESCRIPTION "${description}")
  set(MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in ${MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS
               ${MANIFEST})
endfunction()
