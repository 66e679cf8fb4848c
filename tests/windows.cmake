# The tests of the Windows build, run under wine (CMAKE_CROSSCOMPILING_EMULATOR,
# cmake/toolchain-mingw-*.cmake): GoogleTest built for the target from Debian's
# sources, the library's tests that need neither a POSIX system nor a Linux
# library (the oracles, iconv, pseudo-terminals, signals and FIFOs stay on
# Linux), and Windows' own tests of the platform layer and the two tools.
set(gtest_source /usr/src/googletest)
if(NOT EXISTS ${gtest_source}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are missing: install Debian's googletest")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${gtest_source} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

# digestpad_test(NAME SOURCES... [LIBS libs...] [LABELS labels...]), as on Linux.
# The tests are listed when ctest starts (under wine), not at build time.
function(digestpad_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;FIXTURES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE GTest::gtest_main project_warnings ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    DIGESTPAD_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    DIGESTPAD_BINARY_DIR="${PROJECT_BINARY_DIR}" UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  # A test that hangs under wine fails in minutes.
  set(properties TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND properties LABELS ${ARG_LABELS})
  endif()
  if(ARG_FIXTURES)
    list(APPEND properties FIXTURES_REQUIRED ${ARG_FIXTURES})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES ${properties})
endfunction()

digestpad_test(platform_test SOURCES QuoteNameTest.cpp WindowsPlatformTest.cpp SyncTest.cpp
  LIBS digestpad::platform)

add_library(digestpad_test_vectors STATIC VecFile.cpp)
target_link_libraries(digestpad_test_vectors PRIVATE project_warnings)
digestpad_test(hash_test SOURCES HashEngineTest.cpp HashKatTest.cpp TigerSboxTest.cpp FusedTest.cpp
  LIBS digestpad::hashes digestpad_test_vectors)

add_library(digestpad_test_process STATIC RunProcess_win32.cpp)
target_compile_definitions(digestpad_test_process PRIVATE
  DIGESTPAD_BINARY_DIR="${PROJECT_BINARY_DIR}" UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(digestpad_test_process PRIVATE project_warnings)

# The programs as processes, with the library computing what they must print;
# files named like devices come from Linux, as no Win32 program makes them.
add_test(NAME windows_device_names_folder
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/make-device-names.sh ${PROJECT_BINARY_DIR}/device-names)
set_tests_properties(windows_device_names_folder PROPERTIES FIXTURES_SETUP device_names)
digestpad_test(windows_tools_test SOURCES WindowsToolsTest.cpp
  LIBS digestpad_test_process digestpad::cloak digestpad::checksums FIXTURES device_names)
add_dependencies(windows_tools_test cloakcrypt digestsum)

# Messages on a console: a pseudo-terminal on Linux, which wine's console
# shows as the characters written to it.
add_test(NAME windows_console_messages
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine-console.sh ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh
                 ${PROJECT_BINARY_DIR}/wine $<TARGET_FILE:digestsum>)
set_tests_properties(windows_console_messages PROPERTIES TIMEOUT 120)

# The windows' forms on the null backend, as on Linux: no display, no wine
# prefix of their own.
if(DIGESTPAD_GUI)
  function(digestpad_null_window_test name program)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} NullMain.cpp)
    target_link_libraries(${name} PRIVATE GTest::gtest project_warnings digestpad_toolkit_null_probe
                                          ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE DIGESTPAD_TEST_PROGRAM="${program}"
      UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
    set(properties TIMEOUT 300)
    if(ARG_LABELS)
      list(APPEND properties LABELS ${ARG_LABELS})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES ${properties})
  endfunction()
  digestpad_null_window_test(digestpad_form_null_test Digestpad
    SOURCES DigestpadFormTest.cpp ListWindowFormTest.cpp
    LIBS digestpad_form_null digestpad_test_process)
  add_dependencies(digestpad_form_null_test digestsum)
  digestpad_null_window_test(cloakpad_form_null_test Cloakpad
    SOURCES CloakpadFormTest.cpp LIBS cloakpad_form_null digestpad_test_process)
  add_dependencies(cloakpad_form_null_test cloakcrypt)
  digestpad_null_window_test(toolkit_null_test ToolkitTest SOURCES ToolkitContractTest.cpp)
  if(DIGESTPAD_GUI_BACKEND STREQUAL "win32")
    include(windows-gui.cmake)
  endif()
endif()
