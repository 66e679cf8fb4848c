// The main of the window tests: an offscreen Qt application named as the program
// under test, with its user settings and runtime files in a fresh temporary folder.
#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestApplication.h"
#include "gui/Toolkit.h"

namespace testing_gui {
gui::Application* application = nullptr;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QTemporaryDir home;
  if (!home.isValid()) return 2;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
  gui::Application application(argc, argv, DIGESTPAD_TEST_PROGRAM);
  testing_gui::application = &application;
  return RUN_ALL_TESTS();
}
