// The Qt widgets behind the toolkit's handles, for the backend's own tests:
// the windows' code never needs them.
#pragma once

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace gui {
class Action;
class Button;
class Control;
class EditBox;
class Label;
class ListView;
class MainWindow;
}  // namespace gui

namespace gui::qt {

QWidget* Widget(const Control& control);
QLabel* Widget(const Label& label);
QLineEdit* Widget(const EditBox& box);
QPushButton* Widget(const Button& button);
QTreeWidget* Widget(const ListView& list);
QAction* Widget(const Action& action);
QWidget* Widget(const MainWindow& window);

}  // namespace gui::qt
