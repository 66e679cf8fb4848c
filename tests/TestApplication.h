// The application object of a window test binary, made by its main
// (NullMain.cpp, QtMain.cpp, Win32Main.cpp), for the tests of its loop.
#pragma once

namespace gui {
class Application;
}

namespace testing_gui {
extern gui::Application* application;
}
