// The main of the window tests on the null backend: the toolkit started as
// the program under test, with its user settings in a fresh folder of its own
// (where the real backends keep them: $XDG_CONFIG_HOME, or %APPDATA% on
// Windows).
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "TestApplication.h"
#include "gui/MainWindow.h"

namespace testing_gui {
gui::Application* application = nullptr;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  namespace fs = std::filesystem;
  const fs::path home =
      fs::temp_directory_path() / ("digestpad-null-" + std::to_string(std::random_device{}()));
  fs::create_directories(home);
  const std::string folder = home.string();
#ifdef _WIN32
  _putenv_s("APPDATA", folder.c_str());
#else
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
#endif
  int code = 0;
  {
    gui::Application application(argc, argv, DIGESTPAD_TEST_PROGRAM);
    testing_gui::application = &application;
    code = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return code;
}
