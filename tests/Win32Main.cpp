// The main of the Win32 window tests: the toolkit started as the program under
// test, with its user settings (%APPDATA%) in a fresh folder of its own. The
// windows stay hidden; wine runs them without a display.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TestApplication.h"
#include "gui/MainWindow.h"

namespace testing_gui {
gui::Application* application = nullptr;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  const std::filesystem::path home =
      std::filesystem::path(temp) / (L"digestpad-test-" + std::to_wstring(::GetCurrentProcessId()));
  std::filesystem::create_directories(home);
  ::SetEnvironmentVariableW(L"APPDATA", home.c_str());
  _wputenv_s(L"APPDATA", home.c_str());  // the C library's copy, which getenv reads
  int code = 0;
  {
    gui::Application application(argc, argv, DIGESTPAD_TEST_PROGRAM);
    testing_gui::application = &application;
    code = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return code;
}
