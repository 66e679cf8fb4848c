// The Qt backend's own parts, beyond the toolkit's contract that
// ToolkitContractTest.cpp checks on every backend: the stand-ins that draw
// ciphertext bytes, labels sized by Qt's own measure, the release of the
// widgets before the window's objects, the icons, Qt's dialogs and message
// boxes, the menus that items and the menu key open, and the list's widget.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest/QTest>
#include <cmath>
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

// WCAG 2's contrast ratio of two colours.
double Contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The marks: light green and light red behind black text, readable in any
// theme; the window-background colour is the system's.
TEST_F(ToolkitTest, MarksAreTheirColoursAndStayReadable) {
  EditBox edit = window.AddEditBox();
  edit.SetBackground(gui::SystemColour::kWindowBackground);
  EXPECT_EQ(Widget(edit)->palette().color(QPalette::Base),
            QGuiApplication::palette().color(QPalette::Base));
  const std::pair<gui::Highlight, QColor> kMarks[] = {
      {gui::Highlight::kMatch, QColor(0xC6, 0xEF, 0xCE)},
      {gui::Highlight::kMismatch, QColor(0xFF, 0xC7, 0xCE)}};
  for (const auto& [mark, colour] : kMarks) {
    edit.SetHighlight(mark);
    const QPalette& palette = Widget(edit)->palette();
    EXPECT_EQ(palette.color(QPalette::Base), colour);
    EXPECT_GE(Contrast(palette.color(QPalette::Base), palette.color(QPalette::Text)), 4.5);
  }
  edit.SetHighlight(gui::Highlight::kNone);
  EXPECT_EQ(Widget(edit)->palette().color(QPalette::Base),
            QGuiApplication::palette().color(QPalette::Base));
}

TEST(MainWindow, CentredOfFixedSizeWithoutMaximiseButton) {
  MainWindow window("Test", 474, 118);
  window.CentreOnScreen();
  window.LockSize();
  QWidget& widget = *Widget(window);
  widget.show();
  EXPECT_EQ(widget.size(), QSize(474, 118));
  EXPECT_EQ(widget.minimumSize(), widget.size());
  EXPECT_EQ(widget.maximumSize(), widget.size());
  EXPECT_FALSE(widget.windowFlags() & Qt::WindowMaximizeButtonHint);
  // Centred to within the frame, whose size the window manager tells only later.
  const QPoint offset = widget.geometry().center() - widget.screen()->availableGeometry().center();
  EXPECT_LE(std::abs(offset.x()), 4);
  EXPECT_LE(std::abs(offset.y()), 4);
}

// A box with items of its own keeps Qt's usual ones before them: on a
// read-only box, copy and select all (named with their keys).
TEST_F(ToolkitTest, ABoxsOwnItemsFollowTheUsualOnes) {
  EditBox box = window.AddEditBox();
  box.SetReadOnly(true);
  box.AddContextAction("Копировать как hex", [] {});
  Widget(window)->show();
  QLineEdit* edit = Widget(box);
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit, &click);
  QMenu* menu = nullptr;
  for (QMenu* shown : edit->findChildren<QMenu*>()) {
    if (shown->isVisible()) menu = shown;
  }
  ASSERT_NE(menu, nullptr);
  QStringList items;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) items.append(action->text());
  }
  menu->close();
  ASSERT_EQ(items.size(), 3) << items.join(", ").toStdString();
  EXPECT_TRUE(items[0].endsWith(QKeySequence(QKeySequence::Copy).toString()));
  EXPECT_TRUE(items[1].endsWith(QKeySequence(QKeySequence::SelectAll).toString()));
  EXPECT_EQ(items[2], QString::fromUtf8("Копировать как hex"));
}

// What select all and copy take from a box of shown bytes is what it shows.
TEST_F(ToolkitTest, SelectAllAndCopyTakeTheShownBytes) {
  EditBox box = window.AddEditBox();
  box.SetReadOnly(true);
  box.ShowBytes(std::string_view("\0A\x98\xAD", 4));
  Widget(window)->show();
  QLineEdit* edit = Widget(box);
  edit->setFocus();
  QGuiApplication::clipboard()->clear();
  QTest::keySequence(edit, QKeySequence::SelectAll);
  QTest::keySequence(edit, QKeySequence::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("\u2400A\uFFFD\u2010"));
}

// A tooltip of nine lines of hex shows at once on hovering, on the screen.
TEST_F(ToolkitTest, ALongToolTipShowsOnTheScreen) {
  EditBox box = window.AddEditBox();
  QString tip;
  for (int i = 0; i < 8; ++i) tip += QString(64, QChar('A' + i)) + '\n';
  tip += QString::fromUtf8("… 1 000 000 байт");
  box.SetToolTip(tip.toStdString());
  Widget(window)->show();
  QLineEdit* edit = Widget(box);
  QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit, &hover);
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), tip);
  const QRect screen = edit->screen()->availableGeometry();
  int shown = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == "qtooltip_label" && widget->isVisible()) {
      ++shown;
      EXPECT_LE(widget->height(), screen.height() / 2);
      EXPECT_LE(widget->width(), screen.width());
    }
  }
  EXPECT_EQ(shown, 1);
  QToolTip::hideText();
}

// With Qt's Russian translations loaded (as Application loads them for a
// Russian user), the usual items of an edit box's menu are Russian too.
TEST_F(ToolkitTest, UnderARussianLocaleTheUsualItemsAreRussian) {
  QTranslator translator;
  ASSERT_TRUE(translator.load(QLocale(QLocale::Russian), "qtbase", "_",
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
  QCoreApplication::installTranslator(&translator);
  EditBox box = window.AddEditBox();
  box.AddContextAction("Свое", [] {});
  Widget(window)->show();
  emit Widget(box)->customContextMenuRequested(QPoint(2, 2));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    // Without the shortcut (the key names are Qt's).
    const QString text = action->text().split('\t').front().remove('&');
    EXPECT_FALSE(text.contains(QRegularExpression("[A-Za-z]"))) << text.toStdString();
  }
  menu->close();
  QCoreApplication::removeTranslator(&translator);
}

}  // namespace
