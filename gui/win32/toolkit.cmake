# The toolkit's backend on the plain Win32 API: USER32 and GDI32 for the
# windows, COMCTL32 for tooltips and subclassing, COMDLG32 for the file
# dialogs, SHELL32 for file drops, the command line and the settings folder.
target_sources(${toolkit} PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Application.cpp ${CMAKE_CURRENT_LIST_DIR}/Controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/System.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowQueue.cpp)
# Unicode throughout (the W functions); Windows 7's interface, with the newer
# DPI calls looked up at run time.
target_compile_definitions(${toolkit} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                              _WIN32_WINNT=0x0601 WINVER=0x0601)
target_link_libraries(${toolkit} PUBLIC user32 gdi32 comctl32 comdlg32 shell32)

# What the tests read of and do to the controls (gui/Probe.h), through the
# windows' messages; only the tests link it.
add_library(${toolkit}_probe STATIC EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/Probe.cpp)
target_link_libraries(${toolkit}_probe PUBLIC ${toolkit} PRIVATE project_warnings)
target_compile_definitions(${toolkit}_probe PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                    _WIN32_WINNT=0x0601 WINVER=0x0601)
