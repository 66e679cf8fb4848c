# The windows on Win32 under wine, hidden, in Xvfb (wine's edit boxes keep no
# text without a display): the backend's own parts, the settings file's
# format, and the two windows' forms on the Win32 backend. Each binary runs as
# the program it tests, with its settings in a fresh %APPDATA% (Win32Main.cpp).
find_program(XVFB_RUN xvfb-run REQUIRED)
function(digestpad_win32_window_test name program)
  digestpad_test(${name} ${ARGN})
  target_sources(${name} PRIVATE Win32Main.cpp)
  # Its own main: not GoogleTest's.
  get_target_property(libraries ${name} LINK_LIBRARIES)
  list(REMOVE_ITEM libraries GTest::gtest_main)
  set_property(TARGET ${name} PROPERTY LINK_LIBRARIES GTest::gtest ${libraries})
  target_compile_definitions(${name} PRIVATE DIGESTPAD_TEST_PROGRAM="${program}")
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${XVFB_RUN} -a
               ${CMAKE_CROSSCOMPILING_EMULATOR})
endfunction()

digestpad_win32_window_test(win32_toolkit_test ToolkitTest
  SOURCES Win32ToolkitTest.cpp SettingsFileTest.cpp LIBS digestpad::toolkit LABELS threads)
digestpad_win32_window_test(win32_digestpad_test Digestpad
  SOURCES Win32DigestpadTest.cpp LIBS digestpad_form)
digestpad_win32_window_test(win32_cloakpad_test Cloakpad
  SOURCES Win32CloakpadTest.cpp LIBS cloakpad_form)
