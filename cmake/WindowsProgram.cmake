# digestpad_windows_program(TARGET DESCRIPTION [GUI NAME ICON]): the Windows
# resources of every program, from one template each (packaging/windows/):
# a version resource with the project's version and the same company, product
# and copyright texts, and an application manifest. The tools take their
# arguments in UTF-16 whatever main's argv holds (platform/StandardStreams.h).
# With GUI, TARGET becomes the window program NAME.exe with the icon
# data/windows/ICON.ico (made from data/icons/ICON.svg by
# scripts/make-windows-icons.sh), common controls 6 and per-monitor DPI
# awareness in its manifest, and no symbols. Elsewhere it does nothing.
function(digestpad_windows_program target description)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "GUI" ${ARGN})
  set(NAME ${target})
  set(DESCRIPTION "${description}")
  set(ICON_RESOURCE "")
  set(WINDOW_DEPENDENCY "")
  set(WINDOW_SETTINGS "")
  if(ARG_GUI)
    list(GET ARG_GUI 0 NAME)
    list(GET ARG_GUI 1 icon)
    set(icon_file "${PROJECT_SOURCE_DIR}/data/windows/${icon}.ico")
    # The first icon is the one Explorer shows; the window takes it by name.
    set(ICON_RESOURCE "${icon} ICON \"${icon_file}\"")
    # Common controls 6 (the visual styles), and a layout that scales itself
    # to each monitor's DPI.
    set(WINDOW_DEPENDENCY [=[  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>
]=])
    set(WINDOW_SETTINGS [=[      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>
      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>
]=])
  endif()
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.manifest)
  set(MANIFEST ${manifest})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in ${manifest} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.rc)
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.rc APPEND PROPERTY OBJECT_DEPENDS
               ${manifest} ${icon_file})
  if(ARG_GUI)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${NAME} WIN32_EXECUTABLE ON)
    # Only Windows' own DLLs, and nothing of the programs' symbols left in them.
    target_link_options(${target} PRIVATE -s)
  endif()
endfunction()
