// The Qt backend's own parts, beyond the toolkit's contract that
// ToolkitContractTest.cpp checks on every backend: the stand-ins that draw
// ciphertext bytes, labels sized by Qt's own measure, the release of the
// widgets before the window's objects, the icons, Qt's dialogs and message
// boxes, the menus that items and the menu key open, and the list's widget.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest/QTest>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "gui/Toolkit.h"
#include "gui/qt/Widgets.h"
#include "platform/ByteSource.h"
#include "platform/Cp1251.h"

namespace {

using gui::EditBox;
using gui::MainWindow;
using gui::qt::Widget;

class ToolkitTest : public ::testing::Test {
 protected:
  MainWindow window{"Test", 300, 200};
};

TEST(VisibleCharacter, EveryByteDrawsOneVisibleCharacterOfItsOwn) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char32_t c = platform::VisibleCharacter(static_cast<unsigned char>(b));
    EXPECT_TRUE(QChar(static_cast<char16_t>(c)).isPrint());
    EXPECT_TRUE(seen.insert(c).second);
  }
}

TEST(VisibleCharacter, StandInsAndOrdinaryBytes) {
  const struct {
    unsigned char byte;
    char32_t shown;
  } kCases[] = {
      {0x01, U'\u2401'}, {0x09, U'\u2409'}, {0x0A, U'\u240A'}, {0x1F, U'\u241F'},
      {0x7F, U'\u2421'}, {0x98, U'\uFFFD'}, {0xAD, U'\u2010'}, {0x20, U' '},
      {0x41, U'A'},      {0x88, U'\u20AC'}, {0xA0, U'\u00A0'}, {0xFF, U'\u044F'},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(platform::VisibleCharacter(c.byte), c.shown) << int{c.byte};
  }
}

TEST_F(ToolkitTest, LabelSizesItselfToItsTextAndFont) {
  gui::Label label = window.AddLabel("Шифрованный текст");
  EXPECT_EQ(Widget(label)->text(), QString::fromUtf8("Шифрованный текст"));
  EXPECT_EQ(Widget(label)->size(), Widget(label)->sizeHint());
  const QSize before = Widget(label)->size();
  label.SetFont("Tahoma", 30);
  EXPECT_EQ(Widget(label)->font().pixelSize(), 30);
  EXPECT_EQ(Widget(label)->size(), Widget(label)->sizeHint());
  EXPECT_GT(Widget(label)->width(), before.width());
}

// Notes its release, and whether the window's controls were gone by then.
struct Probe final : platform::Object {
  Probe(int probeId, std::vector<int>& releases, QPointer<QWidget> watched)
      : id(probeId), log(releases), control(watched) {}
  ~Probe() override { log.push_back(control.isNull() ? id : -id); }
  int id;
  std::vector<int>& log;
  QPointer<QWidget> control;
};

TEST(MainWindow, ReleasesControlsThenObjectsNewestFirst) {
  std::vector<int> log;
  {
    MainWindow window("Test", 100, 100);
    const QPointer<QWidget> control = Widget(window.AddEditBox());
    for (int id = 1; id <= 3; ++id) window.Register(std::make_unique<Probe>(id, log, control));
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
}

// Runs `answer` on the modal widget as soon as the dialog's own loop runs.
template <class Dialog, class Answer>
void AnswerModal(Answer answer) {
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    answer(*dialog);
  });
}

// The programs' icons come built in (or from the theme, once installed) and draw
// at the sizes that menus and title bars use, which needs Qt's SVG plugin.
TEST_F(ToolkitTest, WindowIconsDrawAtMenuSizes) {
  for (const char* name : {"digestpad", "cloakpad"}) {
    SCOPED_TRACE(name);
    window.SetIcon(name);
    const QIcon icon = Widget(window)->windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 48}) {
      const QImage image = icon.pixmap(size, size).toImage();
      ASSERT_FALSE(image.isNull()) << size;
      int opaque = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 128;
      }
      EXPECT_GT(opaque, image.width() * image.height() / 3) << size;
    }
  }
  window.SetIcon("no-such-program");
  EXPECT_TRUE(Widget(window)->windowIcon().isNull());
}

TEST_F(ToolkitTest, OpenFileDialogFindsEveryFileAndReturnsItsPathForOpening) {
  const QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromUtf8("файл 日本"));  // no dot, not Windows-1251
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
  }
  const auto dialog = gui::NewOpenFileDialog();
  dialog->SetFilter("Any file|*.*");
  dialog->SetOwner(window);

  QStringList filters;
  AnswerModal<QFileDialog>([&](QFileDialog& d) {
    filters = d.nameFilters();
    EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
    d.selectFile(path);
    static_cast<QDialog&>(d).accept();  // QFileDialog's own accept is protected
  });
  const auto chosen = dialog->Run();
  EXPECT_EQ(filters, QStringList{"Any file (*)"});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, QFile::encodeName(path).toStdString());
  std::error_code error;
  EXPECT_NE(platform::InputFile::Open(*chosen, error), nullptr) << error.message();

  AnswerModal<QFileDialog>([](QFileDialog& d) { d.reject(); });
  EXPECT_EQ(dialog->Run(), std::nullopt);
}

TEST_F(ToolkitTest, OpenFileDialogFilterPairsAndPatternLists) {
  const auto dialog = gui::NewOpenFileDialog();
  dialog->SetFilter("Тексты|*.txt;*.log|Any file|*.*");
  QStringList filters;
  AnswerModal<QFileDialog>([&](QFileDialog& d) {
    filters = d.nameFilters();
    d.reject();
  });
  dialog->Run();
  EXPECT_EQ(filters, (QStringList{QString::fromUtf8("Тексты (*.txt *.log)"), "Any file (*)"}));
}

TEST_F(ToolkitTest, ErrorBoxShowsTheTextUnderTheOwnersCaption) {
  QString title, text;
  AnswerModal<QMessageBox>([&](QMessageBox& box) {
    title = box.windowTitle();
    text = box.text();
    EXPECT_EQ(box.icon(), QMessageBox::Critical);
    box.accept();
  });
  gui::ShowError(window, "Нет файла");
  EXPECT_EQ(title, "Test");
  EXPECT_EQ(text, QString::fromUtf8("Нет файла"));
}

TEST_F(ToolkitTest, TheQuestionBoxAnswersYesOrNoUnderTheOwnersCaption) {
  for (const auto& [button, answer] :
       {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
    QString title;
    QTimer::singleShot(0, [&, button = button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      box->button(button)->click();
    });
    EXPECT_EQ(gui::AskYesNo(window, "Остановить?"), answer);
    EXPECT_EQ(title, "Test");
  }
}

// A window's items: shortcuts that run them while the window is active and that
// its menus show, disabled items that run by no way, tooltips in the menu; the
// same item in an edit box's menu too.
TEST_F(ToolkitTest, WindowItemsHaveShortcutsTooltipsAndCanBeDisabled) {
  int runs = 0;
  gui::Action item = window.AddContextAction("Сохранить…", [&] { ++runs; });
  item.SetShortcut("Ctrl+Shift+S");
  item.SetToolTip("Сохраняет");
  EditBox edit = window.AddEditBox();
  edit.AddContextAction(item);
  Widget(window)->show();
  QApplication::setActiveWindow(Widget(window));
  Widget(edit)->setFocus();

  QTest::keyClick(Widget(edit), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Widget(item)->shortcut(), QKeySequence("Ctrl+Shift+S"));
  EXPECT_TRUE(Widget(item)->isShortcutVisibleInContextMenu());
  EXPECT_EQ(Widget(item)->toolTip(), QString::fromUtf8("Сохраняет"));
  EXPECT_TRUE(Widget(edit)->actions().contains(Widget(item)));

  item.SetEnabled(false);
  EXPECT_FALSE(item.IsEnabled());
  QTest::keyClick(Widget(edit), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  item.Trigger();
  EXPECT_EQ(runs, 1);

  // The window's menu shows its items and their tooltips.
  emit Widget(window)->customContextMenuRequested(QPoint(5, 5));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->toolTipsVisible());
  EXPECT_TRUE(menu->actions().contains(Widget(item)));
  menu->close();
}

TEST_F(ToolkitTest, EnterOnAFocusedButtonClicksItAndShiftF10OpensTheFocusedControlsMenu) {
  int clicks = 0;
  gui::Button button = window.AddButton("OK");
  button.OnClick([&] { ++clicks; });
  button.SetClickOnEnter(true);
  EditBox edit = window.AddEditBox();
  edit.AddContextAction("Свое", [] {});
  Widget(window)->show();
  QApplication::setActiveWindow(Widget(window));
  QTest::keyClick(Widget(button), Qt::Key_Return);
  QTest::keyClick(Widget(button), Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(Widget(button), Qt::Key_Space);
  EXPECT_EQ(clicks, 3);
  button.SetEnabled(false);
  QTest::keyClick(Widget(button), Qt::Key_Return);
  EXPECT_EQ(clicks, 3);

  Widget(edit)->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), Widget(edit));
  QTest::keyClick(Widget(edit), Qt::Key_F10, Qt::ShiftModifier);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (const QAction* action : menu->actions()) texts.append(action->text());
  EXPECT_TRUE(texts.contains(QString::fromUtf8("Свое")));
  menu->close();

  // On a button, the window's own menu.
  gui::Action item = window.AddContextAction("Окна", [] {});
  button.SetEnabled(true);
  Widget(button)->setFocus();
  QTest::keyClick(Widget(button), Qt::Key_F10, Qt::ShiftModifier);
  menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions().contains(Widget(item)));
  menu->close();
}

TEST_F(ToolkitTest, ListViewShowsRowsOfCellsAndMarksRows) {
  gui::ListView list = window.AddListView();
  QTreeWidget* tree = Widget(list);
  EXPECT_EQ(tree->size(), QSize(200, 100));
  list.SetSize(280, 150);
  EXPECT_EQ(tree->size(), QSize(280, 150));
  list.SetColumns({"Файл", "Состояние"}, {120});
  EXPECT_EQ(tree->headerItem()->text(1), QString::fromUtf8("Состояние"));
  EXPECT_EQ(tree->columnWidth(0), 120);
  EXPECT_EQ(list.AddRow({"a.txt", "ожидает"}), 0);
  EXPECT_EQ(list.AddRow({"б.txt", "ожидает"}), 1);
  list.SetCell(1, 1, "верно");
  EXPECT_EQ(list.Cell(1, 1), "верно");
  EXPECT_EQ(list.Cell(1, 0), "б.txt");
  EXPECT_EQ(list.RowCount(), 2);
  list.SetRowHighlight(0, gui::Highlight::kMismatch);
  EXPECT_EQ(tree->topLevelItem(0)->background(1).color(), QColor(0xFF, 0xC7, 0xCE));
  list.SetRowHighlight(0, gui::Highlight::kNone);
  EXPECT_EQ(tree->topLevelItem(0)->background(1).style(), Qt::NoBrush);
  EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
  list.Clear();
  EXPECT_EQ(list.RowCount(), 0);
}

TEST(MainWindow, AnOwnedWindowClosesWithItsOwnerAndKeepsNoProgramRunning) {
  MainWindow owner("Owner", 100, 100);
  MainWindow owned("Owned", 100, 100);
  owned.SetOwner(owner);
  Widget(owner)->show();
  owned.Show();
  EXPECT_TRUE(Widget(owned)->isVisible());
  EXPECT_FALSE(Widget(owned)->testAttribute(Qt::WA_QuitOnClose));
  Widget(owner)->close();
  EXPECT_FALSE(Widget(owned)->isVisible());
}

TEST_F(ToolkitTest, ALabelTakesANewTextAndSizesItselfToIt) {
  gui::Label label = window.AddLabel("a");
  label.SetText("длинный текст метки");
  EXPECT_EQ(Widget(label)->text(), QString::fromUtf8("длинный текст метки"));
  EXPECT_EQ(Widget(label)->size(), Widget(label)->sizeHint());
}

}  // namespace
