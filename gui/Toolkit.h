// The windows toolkit of Digestpad and Cloakpad: what their windows use and
// nothing more, with no type of the toolkit underneath; gui/qt/ puts it on Qt
// Widgets, gui/win32/ on the Win32 API and gui/null/ on nothing at all (for the
// tests, which drive it through gui/Probe.h). The parts, by job: the controls, the program's
// start-up and its main window, the modal dialogs, the user's settings, the desktop's clipboard and
// texts, and the background task. The windows include this or the parts.
#pragma once

#include "gui/BackgroundTask.h"
#include "gui/Controls.h"
#include "gui/Desktop.h"
#include "gui/Dialogs.h"
#include "gui/MainWindow.h"
#include "gui/Settings.h"
