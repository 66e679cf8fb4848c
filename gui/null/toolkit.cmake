# The toolkit's backend with no output: every control a record of its text,
# place, state and handlers, driven through gui/Probe.h. It links nothing but
# the standard library.
target_sources(${toolkit} PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Application.cpp ${CMAKE_CURRENT_LIST_DIR}/Controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/System.cpp)

# What the tests read of and do to the controls (gui/Probe.h).
add_library(${toolkit}_probe STATIC EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/Probe.cpp)
target_link_libraries(${toolkit}_probe PUBLIC ${toolkit} PRIVATE project_warnings)
