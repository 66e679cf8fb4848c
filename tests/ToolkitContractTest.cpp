// What every backend of the toolkit owes the windows, checked through the
// interface and gui/Probe.h alone: the same source runs on the null backend
// in every build and on Qt and Win32 as their conformance suites. Texts cross
// as Windows-1251 or UTF-8, controls keep their sizes, handlers run on clicks,
// keys, drops and items, the window queue and the background task deliver on
// the window's thread, and the loop ends with its window.
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestApplication.h"
#include "gui/Probe.h"
#include "gui/Toolkit.h"
#include "gui/WindowQueue.h"
#include "platform/Cp1251.h"

namespace {

namespace probe = gui::probe;
using gui::EditBox;
using gui::MainWindow;

std::string Cp1251(std::string_view utf8) {
  return platform::Utf8ToCp1251(utf8).value();
}

class ToolkitContractTest : public ::testing::Test {
 protected:
  void SetUp() override { window.Show(); }
  MainWindow window{"Test", 300, 200};
};

TEST_F(ToolkitContractTest, EditBoxTextsCrossAsWindows1251OrUtf8) {
  EditBox edit = window.AddEditBox();
  probe::Type(edit, "Привет, мир € №");
  EXPECT_EQ(edit.Text(), Cp1251("Привет, мир € №"));
  platform::SecretBytes secret;
  EXPECT_TRUE(edit.Text(secret));
  EXPECT_EQ(secret.view(), Cp1251("Привет, мир € №"));
  // A character that the code page lacks is reported, never replaced.
  probe::Type(edit, "abc 日本 \xF0\x9F\x8E\x84");
  EXPECT_EQ(edit.Text(), std::nullopt);
  EXPECT_FALSE(edit.Text(secret));
  EXPECT_TRUE(secret.empty());
  EXPECT_EQ(edit.Utf8Text(), "abc 日本 \xF0\x9F\x8E\x84");

  edit.SetCodePageText(Cp1251("Ёлка") + std::string("\0tail", 5));
  EXPECT_EQ(probe::Text(edit), "Ёлка");
  // Every byte shows, a zero byte as the picture of NUL.
  edit.ShowBytes(std::string_view("\0A\x01\x98\xAD\xC0\0B\0", 9));
  EXPECT_EQ(probe::Text(edit), "\u2400A\u2401\uFFFD\u2010\u0410\u2400B\u2400");
  // Past the classic limits of an edit box (Qt's 32767, Win32's 30000).
  const std::string longText(40000, 'x');
  edit.SetText(longText);
  EXPECT_EQ(edit.Text(), longText);
}

TEST_F(ToolkitContractTest, TextChangesAndEnterReachTheirHandlers) {
  EditBox edit = window.AddEditBox();
  int changes = 0;
  int enters = 0;
  edit.OnTextChanged([&] { ++changes; });
  edit.OnEnter([&] { ++enters; });
  edit.SetText("one");
  EXPECT_EQ(changes, 1);
  probe::Type(edit, "two");
  EXPECT_EQ(changes, 2);
  edit.SetFocus();
  probe::PressKey(window, "Enter");
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(edit.Text(), "two");  // Enter types nothing

  // A read-only box keeps its text from the user's keys.
  edit.SetReadOnly(true);
  EXPECT_TRUE(probe::IsReadOnly(edit));
  probe::Type(edit, "three");
  EXPECT_EQ(edit.Utf8Text(), "two");
}

TEST_F(ToolkitContractTest, ControlsHaveTheirDefaultSizesAndKeepTheirHeight) {
  EditBox edit = window.AddEditBox();
  gui::Button button = window.AddButton("OK");
  gui::ListView list = window.AddListView();
  EXPECT_EQ(probe::Geometry(edit), (probe::Rect{0, 0, 100, 22}));
  EXPECT_EQ(probe::Geometry(button), (probe::Rect{0, 0, 64, 22}));
  EXPECT_EQ(probe::Geometry(list), (probe::Rect{0, 0, 200, 100}));
  edit.SetWidth(177);
  edit.SetPosition(5, 7);
  EXPECT_EQ(probe::Geometry(edit), (probe::Rect{5, 7, 177, 22}));
  list.SetSize(280, 150);
  EXPECT_EQ(probe::Geometry(list), (probe::Rect{0, 0, 280, 150}));
  EXPECT_FALSE(probe::IsMasked(edit));
  EXPECT_TRUE(probe::IsMasked(window.AddEditBox(gui::Echo::kMasked)));
  EXPECT_EQ(probe::ClientArea(window), (probe::Rect{0, 0, 300, 200}));
  EXPECT_FALSE(probe::IsSizeLocked(window));
  window.LockSize();
  EXPECT_TRUE(probe::IsSizeLocked(window));
  window.CentreOnScreen();
  EXPECT_TRUE(probe::IsCentred(window));
  EXPECT_EQ(probe::ClientArea(window), (probe::Rect{0, 0, 300, 200}));
}

TEST_F(ToolkitContractTest, ALabelSizesItselfToItsTextAndFont) {
  gui::Label label = window.AddLabel("Шифрованный текст");
  label.SetFont("Tahoma", 11);
  EXPECT_EQ(probe::Text(label), "Шифрованный текст");
  const probe::Rect small = probe::Geometry(label);
  EXPECT_GT(small.width, 0);
  label.SetFont("Tahoma", 30);
  EXPECT_EQ(probe::FontPixelHeight(label), 30);
  EXPECT_GT(probe::Geometry(label).width, small.width);
  EXPECT_GT(probe::Geometry(label).height, small.height);
  label.SetFont("Tahoma", 11);
  label.SetText("Шифрованный текст, длиннее");
  EXPECT_EQ(probe::Text(label), "Шифрованный текст, длиннее");
  EXPECT_GT(probe::Geometry(label).width, small.width);
}

struct Recorder {
  int clicks = 0;
  void Click() { ++clicks; }
};

TEST_F(ToolkitContractTest, ButtonsRunTheirHandlersOnClicksSpaceAndEnterWhenAsked) {
  Recorder recorder;
  gui::Button button = window.AddButton("Go");
  button.OnClick(recorder, &Recorder::Click);
  probe::Click(button);
  probe::Click(button);
  EXPECT_EQ(recorder.clicks, 2);
  button.SetFocus();
  probe::PressKey(window, "Space");
  EXPECT_EQ(recorder.clicks, 3);
  probe::PressKey(window, "Enter");  // by default Enter does nothing on a button
  EXPECT_EQ(recorder.clicks, 3);
  button.SetClickOnEnter(true);
  probe::PressKey(window, "Enter");
  EXPECT_EQ(recorder.clicks, 4);
  button.SetEnabled(false);
  EXPECT_FALSE(probe::IsEnabled(button));
  probe::Click(button);
  probe::PressKey(window, "Enter");
  EXPECT_EQ(recorder.clicks, 4);
}

TEST_F(ToolkitContractTest, TabFollowsTheOrderGiven) {
  EditBox first = window.AddEditBox();
  gui::Button button = window.AddButton("B");
  EditBox second = window.AddEditBox();
  window.AddLabel("L");  // no stop for Tab
  gui::SetTabOrder({second, first, button});
  EXPECT_EQ(probe::NextInTabOrder(second), first.Peer());
  EXPECT_EQ(probe::NextInTabOrder(first), button.Peer());
  EXPECT_EQ(probe::NextInTabOrder(button), second.Peer());
  EXPECT_EQ(probe::NextInTabOrder(second, true), button.Peer());

  second.SetFocus();
  EXPECT_TRUE(probe::HasFocus(second));
  probe::PressKey(window, "Tab");
  EXPECT_TRUE(probe::HasFocus(first));
  probe::PressKey(window, "Shift+Tab");
  EXPECT_TRUE(probe::HasFocus(second));
}

TEST_F(ToolkitContractTest, ItemsRunByTheirShortcutsAndNotWhileDisabled) {
  int runs = 0;
  gui::Action item = window.AddContextAction("Сохранить…", [&] { ++runs; });
  item.SetShortcut("Ctrl+Shift+S");
  EditBox edit = window.AddEditBox();
  edit.AddContextAction(item);
  gui::Action own = edit.AddContextAction("Свое", [&] { runs += 10; });
  edit.SetFocus();
  probe::PressKey(window, "Ctrl+Shift+S");
  EXPECT_EQ(runs, 1);
  own.Trigger();
  EXPECT_EQ(runs, 11);

  item.SetEnabled(false);
  EXPECT_FALSE(item.IsEnabled());
  probe::PressKey(window, "Ctrl+Shift+S");
  item.Trigger();
  EXPECT_EQ(runs, 11);
  item.SetEnabled(true);
  item.Trigger();
  EXPECT_EQ(runs, 12);

  gui::Action choice = window.AddContextAction("UTF-8", [] {});
  EXPECT_FALSE(choice.IsChecked());
  choice.SetChecked(true);
  EXPECT_TRUE(choice.IsChecked());
  choice.SetChecked(false);
  EXPECT_FALSE(choice.IsChecked());
}

TEST_F(ToolkitContractTest, ListViewKeepsRowsCellsAndMarks) {
  gui::ListView list = window.AddListView();
  list.SetColumns({"Файл", "Состояние"}, {120});
  EXPECT_EQ(list.AddRow({"Ёлка.txt", "ожидает"}), 0);
  EXPECT_EQ(list.AddRow({"b", ""}), 1);
  list.SetCell(1, 1, "НЕ СОВПАДАЕТ");
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.Cell(0, 0), "Ёлка.txt");
  EXPECT_EQ(list.Cell(0, 1), "ожидает");
  EXPECT_EQ(list.Cell(1, 1), "НЕ СОВПАДАЕТ");
  list.SetRowHighlight(1, gui::Highlight::kMismatch);
  EXPECT_EQ(probe::RowMark(list, 1), gui::Highlight::kMismatch);
  EXPECT_EQ(probe::RowMark(list, 0), gui::Highlight::kNone);
  list.SetRowHighlight(1, gui::Highlight::kNone);
  EXPECT_EQ(probe::RowMark(list, 1), gui::Highlight::kNone);
  list.Clear();
  EXPECT_EQ(list.RowCount(), 0);
}

TEST_F(ToolkitContractTest, EditBoxesTakeMarks) {
  EditBox edit = window.AddEditBox();
  EXPECT_EQ(probe::MarkOf(edit), gui::Highlight::kNone);
  for (auto mark : {gui::Highlight::kMatch, gui::Highlight::kMismatch, gui::Highlight::kNone}) {
    edit.SetHighlight(mark);
    EXPECT_EQ(probe::MarkOf(edit), mark);
  }
  edit.SetToolTip("ABCDEF");
  EXPECT_EQ(probe::ToolTip(edit), "ABCDEF");
}

TEST_F(ToolkitContractTest, FileDropsTellWhetherCtrlWasHeld) {
  std::vector<gui::MainWindow::FileDrop> drops;
  window.OnFileDrop([&](const gui::MainWindow::FileDrop& drop) { drops.push_back(drop); });
#ifdef _WIN32
  const std::string path = "C:\\a list";
#else
  const std::string path = "/tmp/a list";
#endif
  probe::Drop(window, {path});
  probe::Drop(window, {path}, true);
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_EQ(drops[0].paths, std::vector<std::string>{path});
  EXPECT_FALSE(drops[0].control);
  EXPECT_TRUE(drops[1].control);
}

TEST_F(ToolkitContractTest, TheClipboardGivesBackTheText) {
  gui::SetClipboardText("MD5 (\"Ёлка\") = AB\nSHA1 (\"Ёлка\") = CD\n");
  std::string text = probe::ClipboardText();
  std::erase(text, '\r');  // Windows' line ends are CR LF
  EXPECT_EQ(text, "MD5 (\"Ёлка\") = AB\nSHA1 (\"Ёлка\") = CD\n");
}

TEST_F(ToolkitContractTest, TheModalSeamAnswersInPlaceOfTheDialogs) {
  std::string shown, filter, asked;
  gui::SetModalSeam({.openFile =
                         [&](const gui::OpenFileDialog& d) {
                           filter = d.Filter();
                           return std::optional<std::string>("/some/file");
                         },
                     .error = [&](std::string_view text) { shown = text; },
                     .saveFile =
                         [&](const std::string& proposed) {
                           return std::optional<std::string>(proposed + ".chosen");
                         },
                     .question = [&](std::string_view text) { return text == "Да?"; }});
  const auto dialog = gui::NewOpenFileDialog();
  dialog->SetFilter("Any file|*.*");
  dialog->SetOwner(window);
  EXPECT_EQ(dialog->Run(), "/some/file");
  EXPECT_EQ(filter, "Any file|*.*");
  EXPECT_EQ(gui::NewSaveFileDialog()->Run("/a/b.digests"), "/a/b.digests.chosen");
  gui::ShowError(window, "oops");
  EXPECT_EQ(shown, "oops");
  EXPECT_TRUE(gui::AskYesNo(window, "Да?"));
  EXPECT_FALSE(gui::AskYesNo(window, "Нет?"));
  gui::SetModalSeam({});
}

// Notes its release.
struct Released final : platform::Object {
  Released(int releasedId, std::vector<int>& releases) : id(releasedId), log(releases) {}
  ~Released() override { log.push_back(id); }
  int id;
  std::vector<int>& log;
};

TEST(MainWindowContract, ReleasesItsObjectsNewestFirst) {
  std::vector<int> log;
  {
    MainWindow window("Test", 100, 100);
    window.AddEditBox();
    for (int id = 1; id <= 3; ++id) window.Register(std::make_unique<Released>(id, log));
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
}

TEST(MainWindowContract, AnOwnedWindowClosesWithItsOwner) {
  MainWindow owner("Owner", 100, 100);
  MainWindow owned("Owned", 100, 100);
  owned.SetOwner(owner);
  owner.Show();
  owned.Show();
  EXPECT_TRUE(probe::IsVisible(owned));
  owned.SetCaption("Owned, renamed");
  EXPECT_EQ(probe::Caption(owned), "Owned, renamed");
  probe::Close(owner);
  EXPECT_FALSE(probe::IsVisible(owner));
  EXPECT_FALSE(probe::IsVisible(owned));
}

// What a backend owes BackgroundTask: calls posted from any thread run on the
// thread that made the queue, in posting order, and those still waiting when it
// is released never run.
TEST(WindowQueueContract, RunsPostedCallsOnItsThreadInOrderAndDropsTheRestOnRelease) {
  const auto windowThread = std::this_thread::get_id();
  std::vector<int> ran;
  bool elsewhere = false;
  bool late = false;
  {
    const auto queue = gui::NewWindowQueue();
    std::thread([&] {
      for (int i = 0; i < 1000; ++i) {
        queue->Post([&, i] {
          elsewhere = elsewhere || std::this_thread::get_id() != windowThread;
          ran.push_back(i);
        });
      }
    }).join();
    EXPECT_TRUE(ran.empty());  // only the message loop runs them
    probe::RunUntil([&] { return ran.size() == 1000; });
    EXPECT_FALSE(elsewhere);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
    std::thread([&] { queue->Post([&] { late = true; }); }).join();
  }
  probe::ProcessEvents();
  EXPECT_FALSE(late);
}

TEST(BackgroundTaskContract, DeliversBoundedProgressThenTheResultOnTheWindowsThread) {
  gui::BackgroundTask task;
  const auto windowThread = std::this_thread::get_id();
  std::vector<std::string> events;
  std::vector<gui::BackgroundTask::Progress> seen;
  std::thread::id workThread;
  bool elsewhere = false;
  int result = 0;
  ASSERT_TRUE(task.Start<int>(
      [&](gui::BackgroundTask::Context& context) {
        workThread = std::this_thread::get_id();
        // Reports across several progress intervals, the last just before the end.
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t n = 0;
        while (std::chrono::steady_clock::now() - start <
               4 * gui::BackgroundTask::kProgressInterval) {
          context.Report(++n, 1u << 30);
        }
        context.Report(n + 1, 1u << 30);
        return 42;
      },
      [&](int& value) {
        elsewhere = elsewhere || std::this_thread::get_id() != windowThread;
        result = value;
        events.push_back("done");
      },
      [&](gui::BackgroundTask::Progress progress) {
        elsewhere = elsewhere || std::this_thread::get_id() != windowThread;
        seen.push_back(progress);
        events.push_back("progress");
      }));
  EXPECT_TRUE(task.Running());
  EXPECT_FALSE(task.Start<int>([](gui::BackgroundTask::Context&) { return 0; }, [](int&) {}));
  probe::RunUntil([&] { return !task.Running(); });
  probe::ProcessEvents();  // anything still on its way would run here
  EXPECT_FALSE(elsewhere);
  EXPECT_NE(workThread, windowThread);
  EXPECT_EQ(result, 42);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.back(), "done");  // no progress after the result
  EXPECT_LT(seen.size(), 100u);      // not one per report
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].done, seen[i - 1].done);
  for (const auto& p : seen) EXPECT_EQ(p.total, 1u << 30);
}

TEST(BackgroundTaskContract, StopReachesTheWorkWhoseResultStillComes) {
  gui::BackgroundTask task;
  std::promise<void> running;
  std::future<void> started = running.get_future();
  bool stopped = false;
  task.Start<bool>(
      [&](gui::BackgroundTask::Context& context) {
        running.set_value();
        while (!context.StopToken().stop_requested()) std::this_thread::yield();
        return true;
      },
      [&](bool& value) { stopped = value; });
  started.wait();
  task.Stop();
  probe::RunUntil([&] { return !task.Running(); });
  EXPECT_TRUE(stopped);
  // Ready for the next run.
  int next = 0;
  ASSERT_TRUE(task.Start<int>([](gui::BackgroundTask::Context&) { return 7; },
                              [&](int& value) { next = value; }));
  probe::RunUntil([&] { return !task.Running(); });
  EXPECT_EQ(next, 7);
}

TEST(BackgroundTaskContract, ReleasingATaskStopsItsRunAndDeliversNothing) {
  bool delivered = false;
  std::promise<void> running;
  std::future<void> started = running.get_future();
  {
    gui::BackgroundTask task;
    task.Start<int>(
        [&](gui::BackgroundTask::Context& context) {
          running.set_value();
          while (!context.StopToken().stop_requested()) context.Report(1, 2);
          return 0;
        },
        [&](int&) { delivered = true; }, [&](gui::BackgroundTask::Progress) { delivered = true; });
    started.wait();
  }
  probe::ProcessEvents();
  EXPECT_FALSE(delivered);
}

TEST(ApplicationContract, ClosingTheWindowEndsTheLoopAndDeliversNothingMore) {
  // The program's loop on a window with a run in progress: a close ends it,
  // and nothing of the run reaches the window after that, in the loop or once
  // the window (and with it the run) is released.
  bool delivered = false;
  bool closed = false;
  {
    gui::MainWindow window("Closing", 100, 100);
    auto* task = window.Register(std::make_unique<gui::BackgroundTask>());
    task->Start<int>(
        [](gui::BackgroundTask::Context& context) {
          while (!context.StopToken().stop_requested()) context.Report(1, 0);
          return 0;
        },
        [&](int&) { delivered = delivered || closed; },
        [&](gui::BackgroundTask::Progress) { delivered = delivered || closed; });
    // Run's first call closes the window, as its close box does.
    const int code = testing_gui::application->Run(window, [&] {
      probe::Close(window);
      closed = true;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(probe::IsVisible(window));
    EXPECT_TRUE(task->Running());
  }
  probe::ProcessEvents();
  EXPECT_FALSE(delivered);
}

}  // namespace
