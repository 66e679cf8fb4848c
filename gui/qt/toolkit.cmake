# The toolkit's backend on Qt Widgets. Qt stays private to it: the backend's own
# tests, which look at the widgets (gui/qt/Widgets.h), link Qt themselves.
target_sources(${toolkit} PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Application.cpp ${CMAKE_CURRENT_LIST_DIR}/Controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/System.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowQueue.cpp)
target_link_libraries(${toolkit} PRIVATE Qt6::Widgets)

# The windows' icons, for MainWindow::SetIcon when the desktop's theme lacks them.
qt_add_resources(${toolkit} "icons" PREFIX "/icons" BASE "${PROJECT_SOURCE_DIR}/data/icons"
  FILES "${PROJECT_SOURCE_DIR}/data/icons/digestpad.svg" "${PROJECT_SOURCE_DIR}/data/icons/cloakpad.svg")

# What the tests read of and do to the controls (gui/Probe.h), on Qt's test
# events; only the tests link it.
find_package(Qt6 QUIET COMPONENTS Test)
if(TARGET Qt6::Test)
  add_library(${toolkit}_probe STATIC EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/Probe.cpp)
  target_link_libraries(${toolkit}_probe PUBLIC ${toolkit} PRIVATE Qt6::Widgets Qt6::Test project_warnings)
endif()
