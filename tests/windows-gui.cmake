# The windows on Win32 under wine, hidden, each binary in an Xvfb and a wine
# prefix of its own (scripts/wine-gui-run.sh) and as one test: the backend's own
# parts, the settings file's format, and the forms' shared suites (the same
# sources as on the null backend and Qt) as the backend's conformance. Each binary runs as the program it tests, with its settings in a
# fresh %APPDATA% (Win32Main.cpp).
function(digestpad_win32_window_test name program)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} Win32Main.cpp)
  target_link_libraries(${name} PRIVATE GTest::gtest project_warnings ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE DIGESTPAD_TEST_PROGRAM="${program}"
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-gui-run.sh
                                 ${PROJECT_BINARY_DIR}/wine-${name} $<TARGET_FILE:${name}>)
  # A window test that hangs (a message box nobody answers) fails in minutes.
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 300)
endfunction()

digestpad_win32_window_test(win32_toolkit_test ToolkitTest
  SOURCES ToolkitContractTest.cpp Win32ToolkitTest.cpp SettingsFileTest.cpp
  LIBS digestpad_toolkit_probe LABELS threads)
digestpad_win32_window_test(win32_digestpad_test Digestpad
  SOURCES DigestpadFormTest.cpp ListWindowFormTest.cpp
  LIBS digestpad_form digestpad_toolkit_probe digestpad_test_process)
add_dependencies(win32_digestpad_test digestsum)
digestpad_win32_window_test(win32_cloakpad_test Cloakpad
  SOURCES CloakpadFormTest.cpp LIBS cloakpad_form digestpad_toolkit_probe digestpad_test_process)
add_dependencies(win32_cloakpad_test cloakcrypt)

# An installed Digestpad's window read from outside (packaging/windows/check-setup.sh).
add_executable(window_texts WindowTexts.cpp)
set_target_properties(window_texts PROPERTIES OUTPUT_NAME window-texts)
target_link_options(window_texts PRIVATE -municode)
target_compile_definitions(window_texts PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(window_texts PRIVATE project_warnings)
