// Digestpad's window, offscreen: its layout, the compute and file clicks, the
// file run in the background with its progress and stop, the check row, copy
// and save, and what it does with files that cannot be opened or read.
#include <sys/stat.h>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTranslator>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest/QTest>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "OpenSslProviders.h"
#include "RunProcess.h"
#include "WindowChecks.h"
#include "apps/digestpad/DigestForm.h"
#include "gui/qt/Widgets.h"
#include "platform/Cp1251.h"
#include "road/DigestRoad.h"

namespace {

namespace fs = std::filesystem;
using digestpad::DigestForm;
using gui::Button;
using gui::EditBox;
using gui::Label;
using gui::qt::Widget;

const char kInitialText[] = "Тестовая строка для расчета различных хешей";

// Digests of the initial line's 43 Windows-1251 bytes and of the empty message,
// as PHP 8.2's hash() gives them (haval256,5, md4, md5, ripemd128, ripemd160,
// sha1, sha256, sha384, sha512, tiger192,3).
const std::map<std::string, std::string> kKnownLineDigests = {
    {"haval", "F38B621D6F67FC0E80F032D5C7B678A02D2B934D5BA395BACBB426FFB8DA2873"},
    {"md4", "E745CDB704DEA70F3E93D2DB9FDF88D8"},
    {"md5", "81DC0BBF77503FC9616BEDAB701FF8E0"},
    {"ripemd128", "0E9EBF9327A8662234D7780B6FD7238B"},
    {"ripemd160", "F0EC51280FCC70C59E02716E13E8FD9931F233DF"},
    {"sha1", "E719950066C67BE34CBF1F8EBBFD1F6C81B1612B"},
    {"sha256", "5BD7F664EBFD6669F006B849AC3E5428B5C1652B03B7F79CC081341D8725853E"},
    {"sha384",
     "836CB02EA2DD84A5CA1260065A26E18B5285232B019DBAA7CBDE20026B41DCEB39E92E037DC6B39BDDDE97F5B830A"
     "CD3"},
    {"sha512",
     "0AD062299F877F1971CF45DB087D9952D56C53F4566A28447FEBC206830BE792103C1C5AC97E998C8BD656AD4FD28"
     "EE10C880A245EAE735FE5AB13FC1DEBABEE"},
    {"tiger", "73DD2EEBFED7AB3C7A86C8FFD619683156CF174EE1B33B1E"},
};
const std::map<std::string, std::string> kKnownEmptyDigests = {
    {"haval", "BE417BB4DD5CFB76C7126F4F8EEB1553A449039307B1A3CD451DBFDC0FBBE330"},
    {"md4", "31D6CFE0D16AE931B73C59D7E0C089C0"},
    {"md5", "D41D8CD98F00B204E9800998ECF8427E"},
    {"ripemd128", "CDF26213A150DC3ECB610F18F6B38B46"},
    {"ripemd160", "9C1185A5C5E9FC54612808977EE8F548B2258D31"},
    {"sha1", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
    {"sha256", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
    {"sha384",
     "38B060A751AC96384CD9327EB1B1E36A21FDB71114BE07434C0CC7BF63F6E1DA274EDEBFE76F65FBD51AD2F14898B"
     "95B"},
    {"sha512",
     "CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE47D0D13C5D85F2B0FF8318D2877EE"
     "C2F63B931BD47417A81A538327AF927DA3E"},
    {"tiger", "3293AC630C13F0245F92BBB1766E16167A4E58492DDE73F3"},
};

// The digests of `message` in display order: the known ones above, and for a
// digest that has none there, its own (its known answers are the hash tests').
std::vector<std::string> InDisplayOrder(const std::map<std::string, std::string>& known,
                                        std::string_view message) {
  std::vector<std::string> digests;
  for (const auto& algorithm : hashes::DisplayOrder()) {
    if (const auto found = known.find(std::string(algorithm.name)); found != known.end()) {
      digests.push_back(found->second);
      continue;
    }
    auto hash = algorithm.create();
    hash.ref.Init();
    hash.ref.UpdateStr(message);
    hashes::Digest digest(algorithm.digestSize);
    hash.ref.Final(digest.data());
    digests.push_back(hashes::DigestToHex(digest));
  }
  return digests;
}
const std::vector<std::string> kLineDigests =
    InDisplayOrder(kKnownLineDigests, platform::Utf8ToCp1251(kInitialText).value());
const std::vector<std::string> kEmptyDigests = InDisplayOrder(kKnownEmptyDigests, "");
constexpr std::size_t kSha1 = hashes::IndexOf<hashes::Sha1Hash>();
constexpr std::size_t kMd5 = hashes::IndexOf<hashes::Md5Hash>();
constexpr std::size_t kSha256 = hashes::IndexOf<hashes::Sha256Hash>();

// Counts the reads of the file click, over the real file: none asks for more
// than a block (a file of one block is read whole, then a few bytes more to see
// its end).
class CountingSource final : public platform::ByteSource {
 public:
  CountingSource(std::unique_ptr<platform::ByteSource> inner, int& reads)
      : inner_(std::move(inner)), reads_(reads) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) override {
    ++reads_;
    EXPECT_LE(size, road::kRoadBlockSize);
    EXPECT_GT(size, 0u);
    return inner_->Read(buffer, size, error);
  }
  void Close(std::error_code& error) override { inner_->Close(error); }
  std::optional<platform::FileStamp> Stamp(std::error_code& error) override {
    return inner_->Stamp(error);
  }

 private:
  std::unique_ptr<platform::ByteSource> inner_;
  int& reads_;
};

// Zeros without end, read after read, until the run stops; or, with
// `failAfter`, a read error after that many reads. `started` is set at the
// first read, `closed` when the run lets go of the source.
class EndlessSource final : public platform::ByteSource {
 public:
  explicit EndlessSource(int failAfter = -1) : failAfter_(failAfter) {}
  ~EndlessSource() override { closed.set_value(); }
  std::size_t Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) override {
    if (reads_++ == 0) started.set_value();
    if (reads_ == failAfter_) {
      error = std::make_error_code(std::errc::io_error);
      return 0;
    }
    std::fill(buffer, buffer + size, 0);
    return size;
  }
  void Close(std::error_code& error) override { error.clear(); }

  std::promise<void> started;
  std::promise<void> closed;

 private:
  int failAfter_;
  int reads_ = 0;
};

class DigestpadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Widget(*form->form)->show();
    dir_ = fs::temp_directory_path() / ("digestpad-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    gui::SetModalSeam({.openFile =
                           [this](const gui::OpenFileDialog& dialog) {
                             if (dialog.Filter() == digestpad::kListFilter) return chosenList_;
                             EXPECT_EQ(dialog.Filter(), "Any file|*.*");
                             ++dialogs_;
                             return chosen_;
                           },
                       .error = [this](std::string_view text) { errors_.emplace_back(text); },
                       .saveFile =
                           [this](const std::string& proposed) {
                             proposed_ = proposed;
                             return saveAs_;
                           },
                       .question =
                           [this](std::string_view text) {
                             questions_.emplace_back(text);
                             return answer_;
                           }});
  }
  void TearDown() override {
    gui::SetModalSeam({});
    fs::remove_all(dir_);
  }

  std::string Write(const std::string& name, const std::string& content) {
    const auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> texts;
    for (auto& row : form->DisplayRows()) texts.push_back(Widget(row.box)->text().toStdString());
    return texts;
  }
  void Click(Button DigestForm::*button) {
    QTest::mouseClick(Widget((*form).*button), Qt::LeftButton);
  }
  // Chooses the file in the dialog and waits for its run to end.
  void ChooseFile(const std::optional<std::string>& path) {
    chosen_ = path;
    Click(&DigestForm::fileButton);
    WaitForRun();
  }
  // Runs the message loop until the file run ends (at once when none is on).
  void WaitForRun() {
    QEventLoop loop;
    form->fileRunEnded = [&loop] { loop.quit(); };
    if (form->Running()) loop.exec();
    form->fileRunEnded = nullptr;
  }
  // Runs the message loop until `done` holds.
  template <class Condition>
  void WaitFor(Condition done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // Starts a run over `source` in place of the file at `path`; returns once
  // the run's thread has read from it.
  void StartRun(std::unique_ptr<EndlessSource> source, const std::string& path) {
    std::future<void> started = source->started.get_future();
    auto shared = std::make_shared<std::unique_ptr<EndlessSource>>(std::move(source));
    form->openFile = [shared](const std::string&, std::error_code& error) {
      error.clear();
      return std::unique_ptr<platform::ByteSource>(std::move(*shared));
    };
    form->ComputeFile(path);
    ASSERT_TRUE(form->Running());
    started.wait();
  }
  std::string Title() { return Widget(*form->form)->windowTitle().toStdString(); }
  std::string ButtonFace() { return Widget(form->fileButton)->text().toStdString(); }
  bool AllBurnt() {
    return !form->haval->initialized && !form->md4->initialized && !form->md5->initialized &&
           !form->ripemd128->initialized && !form->ripemd160->initialized &&
           !form->sha1->initialized && !form->sha256->initialized && !form->sha384->initialized &&
           !form->sha512->initialized && !form->tiger->initialized;
  }

  gui::OwnedForm<DigestForm> form = digestpad::NewDigestForm();
  fs::path dir_;
  std::optional<std::string> chosen_;
  std::optional<std::string> chosenList_;
  std::optional<std::string> saveAs_;
  std::string proposed_;
  int dialogs_ = 0;
  std::vector<std::string> errors_;
  std::vector<std::string> questions_;
  bool answer_ = false;
};

TEST_F(DigestpadTest, StartsWithTheTestLineAndTenEmptyBoxes) {
  EXPECT_EQ(Widget(*form->form)->windowTitle(), "Digestpad");
  EXPECT_EQ(Widget(form->textEdit)->text(), QString::fromUtf8(kInitialText));
  EXPECT_EQ(Shown(), std::vector<std::string>(hashes::kDefaultSetSize));
  EXPECT_TRUE(AllBurnt());
}

TEST_F(DigestpadTest, WindowIsCentredOfFixedSizeWithoutMaximiseButton) {
  // 495 x 352 with the ten digests; each further one adds a row of 24 pixels.
  const int more = static_cast<int>(hashes::kDefaultSetSize) - 10;
  testing_windows::ExpectCentredOfFixedSizeWithoutMaximiseButton(*Widget(*form->form),
                                                                 QSize(495, 352 + 24 * more));
}

// Every digest of the family has its row, in display order from the top: its
// label, then its read-only output box, each row as far below the one before,
// the boxes one column of one width; the line, its button, the file button and
// the check row below them.
TEST_F(DigestpadTest, EachDigestHasItsRowInDisplayOrder) {
  const auto rows = form->DisplayRows();
  const QLineEdit* first = Widget(rows.front().box);
  const int pitch = rows.size() > 1 ? Widget(rows[1].box)->y() - first->y() : 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].algorithm->name);
    const QLineEdit* box = Widget(rows[i].box);
    const QLabel* label = Widget(rows[i].label);
    EXPECT_EQ(label->text(), QString::fromUtf8(rows[i].algorithm->label.data(),
                                               static_cast<int>(rows[i].algorithm->label.size())));
    EXPECT_EQ(label->x(), Widget(form->lineLabel)->x());
    EXPECT_EQ(box->text(), "");
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(box->x(), first->x());
    EXPECT_EQ(box->width(), first->width());
    EXPECT_EQ(box->y(), first->y() + static_cast<int>(i) * pitch);
    EXPECT_GT(pitch, box->height());
  }
  const QLineEdit* last = Widget(rows.back().box);
  const QWidget* line = Widget(form->textEdit);
  EXPECT_GE(line->y(), last->y() + pitch);
  EXPECT_EQ(Widget(form->computeButton)->y(), line->y());
  EXPECT_GT(Widget(form->computeButton)->x(), line->x() + line->width());
  EXPECT_GT(Widget(form->fileButton)->y(), line->y());
  EXPECT_GT(Widget(form->checkEdit)->y(), Widget(form->fileButton)->y());
  EXPECT_FALSE(Widget(form->textEdit)->isReadOnly());
  EXPECT_FALSE(Widget(form->checkEdit)->isReadOnly());
  EXPECT_EQ(Widget(form->textEdit)->text(), QString::fromUtf8(kInitialText));
  EXPECT_EQ(Widget(form->lineLabel)->text(), QString::fromUtf8("Строка"));
  EXPECT_EQ(Widget(form->computeButton)->text(), QString::fromUtf8("Расчет"));
  EXPECT_EQ(Widget(form->fileButton)->text(), QString::fromUtf8("Открыть и рассчитать файл..."));
  EXPECT_EQ(Widget(form->checkLabel)->text(), QString::fromUtf8("Проверка"));
}

TEST_F(DigestpadTest, NoTwoControlsOverlapAndEveryOneIsInsideTheWindow) {
  testing_windows::ExpectControlsApartAndInside(*Widget(*form->form));
  // The rows' labels and boxes, the line's and the check row's, and the buttons.
  EXPECT_EQ(testing_windows::Controls(*Widget(*form->form)).size(),
            2 * hashes::kDefaultSetSize + 6);
}

TEST_F(DigestpadTest, EveryLabelKeepsTwoPixelsFromItsBox) {
  for (auto& row : form->DisplayRows())
    testing_windows::ExpectLabelBeside(*Widget(row.label), *Widget(row.box));
  testing_windows::ExpectLabelBeside(*Widget(form->lineLabel), *Widget(form->textEdit));
  testing_windows::ExpectLabelBeside(*Widget(form->checkLabel), *Widget(form->checkEdit));
}

TEST_F(DigestpadTest, FocusStartsInTheLineTabRunsTopToBottomAndEnterComputes) {
  QApplication::setActiveWindow(Widget(*form->form));
  WaitFor([&] { return QApplication::focusWidget() != nullptr; });
  EXPECT_EQ(QApplication::focusWidget(), Widget(form->textEdit));
  std::vector<QWidget*> expected;
  for (auto& row : form->DisplayRows()) expected.push_back(Widget(row.box));
  expected.push_back(Widget(form->textEdit));
  expected.push_back(Widget(form->computeButton));
  expected.push_back(Widget(form->fileButton));
  expected.push_back(Widget(form->checkEdit));
  testing_windows::ExpectTabOrder(expected);
  // Display order is top to bottom, then left to right.
  for (std::size_t i = 1; i < expected.size(); ++i) {
    const QPoint a = expected[i - 1]->pos(), b = expected[i]->pos();
    EXPECT_TRUE(a.y() < b.y() || (a.y() == b.y() && a.x() < b.x())) << i;
  }

  QTest::keyClick(Widget(form->textEdit), Qt::Key_Return);
  EXPECT_EQ(Shown(), kLineDigests);
}

TEST_F(DigestpadTest, OutputBoxesAreReadOnly) {
  QTest::keyClicks(Widget(form->md5Edit), "typed");
  EXPECT_EQ(Widget(form->md5Edit)->text(), "");
}

TEST_F(DigestpadTest, ComputeShowsTheDigestsOfTheLinesWindows1251Bytes) {
  Click(&DigestForm::computeButton);
  const auto shown = Shown();
  EXPECT_EQ(shown, kLineDigests);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].size(), 2 * hashes::DisplayOrder()[i].digestSize);
    EXPECT_EQ(shown[i].find_first_not_of("0123456789ABCDEF"), std::string::npos);
  }
  EXPECT_TRUE(AllBurnt());

  // Again, over text typed into an output box: the same ten texts.
  Widget(form->md5Edit)->setText("typed");
  Click(&DigestForm::computeButton);
  EXPECT_EQ(Shown(), kLineDigests);

  Widget(form->textEdit)->clear();
  Click(&DigestForm::computeButton);
  EXPECT_EQ(Shown(), kEmptyDigests);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DigestpadTest, ALineOutsideWindows1251IsReportedAndChangesNothing) {
  Click(&DigestForm::computeButton);
  Widget(form->textEdit)->setText(QString::fromUtf8("строка 中"));
  Click(&DigestForm::computeButton);
  EXPECT_EQ(Shown(), kLineDigests);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("Windows-1251"), std::string::npos);
}

TEST_F(DigestpadTest, AFileOfTheLinesBytesGivesTheSameDigests) {
  ChooseFile(Write("line.txt", platform::Utf8ToCp1251(kInitialText).value()));
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_TRUE(AllBurnt());
}

// The parallel road reads blocks of kRoadBlockSize (the hashes still get pieces
// of 4096 bytes), until a read gives 0 bytes; a file of one block at most is
// read up to the size its stamp gave.
TEST_F(DigestpadTest, FilesAreReadInTheRoadsBlocks) {
  int reads = 0;
  auto open = form->openFile;
  form->openFile = [&](const std::string& path, std::error_code& error) {
    auto inner = open(path, error);
    return inner ? std::make_unique<CountingSource>(std::move(inner), reads) : nullptr;
  };
  std::mt19937 rng(3);
  constexpr auto kBlock = static_cast<int>(road::kRoadBlockSize);
  for (const auto& [size, rounds] : {std::pair{0, 1}, std::pair{4097, 1}, std::pair{kBlock, 1},
                                     std::pair{kBlock + 1, 3}, std::pair{2 * kBlock + 100000, 4}}) {
    SCOPED_TRACE(size);
    std::string content(static_cast<std::size_t>(size), '\0');
    for (char& c : content) c = static_cast<char>(rng());
    reads = 0;
    ChooseFile(Write("data", content));
    EXPECT_EQ(reads, rounds);
    std::vector<std::string> expected;
    for (const auto& algorithm : hashes::DisplayOrder()) {
      auto hash = algorithm.create();
      hash.ref.Init();
      hash.ref.UpdateStr(content);
      hashes::Digest digest(algorithm.digestSize);
      hash.ref.Final(digest.data());
      expected.push_back(hashes::DigestToHex(digest));
    }
    EXPECT_EQ(Shown(), size == 0 ? kEmptyDigests : expected);
  }
}

TEST_F(DigestpadTest, ACancelledDialogChangesNothing) {
  Click(&DigestForm::computeButton);
  ChooseFile(std::nullopt);
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DigestpadTest, AFileThatCannotBeOpenedIsReportedAndChangesNothing) {
  Click(&DigestForm::computeButton);
  // Named as the file system gives it, with characters Windows-1251 lacks.
  const std::string missing = (dir_ / "нет такого 日本 ✓.bin").string();
  ChooseFile(missing);
  EXPECT_EQ(Shown(), kLineDigests);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Не удалось открыть файл «" + missing + "»: " +
                            std::make_error_code(std::errc::no_such_file_or_directory).message());
}

TEST_F(DigestpadTest, AReadFailureMidRunIsReportedShowsNoDigestAndTheWindowLivesOn) {
  Click(&DigestForm::computeButton);
  const std::string path = Write("failing", "x");
  StartRun(std::make_unique<EndlessSource>(3), path);
  WaitForRun();
  EXPECT_EQ(Shown(), kLineDigests);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Не удалось прочитать файл «" + path +
                            "»: " + std::make_error_code(std::errc::io_error).message());
  EXPECT_TRUE(AllBurnt());
  EXPECT_EQ(Title(), "Digestpad");
  Widget(form->textEdit)->clear();
  Click(&DigestForm::computeButton);
  EXPECT_EQ(Shown(), kEmptyDigests);
}

TEST_F(DigestpadTest, OnlyRegularFilesAreHashed) {
  Click(&DigestForm::computeButton);
  const std::string fifo = (dir_ / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: opening it to read would wait
  const struct {
    std::string path;
    const char* kind;
  } kCases[] = {{fifo, "канал"}, {"/dev/zero", "устройство"}, {dir_.string(), "папка"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    errors_.clear();
    ChooseFile(c.path);
    EXPECT_FALSE(form->Running());
    EXPECT_EQ(Shown(), kLineDigests);
    EXPECT_EQ(Title(), "Digestpad");
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "«" + c.path + "» — " + c.kind +
                              ", а не обычный файл. Рассчитываются только обычные файлы.");
  }
}

TEST_F(DigestpadTest, ADroppedFileIsHashedLikeAChosenOne) {
  const std::string path = Write("dropped.txt", platform::Utf8ToCp1251(kInitialText).value());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  QWidget* target = Widget(form->sha1Edit);  // an edit box would take it as text otherwise
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  WaitForRun();
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_EQ(dialogs_, 0);
}

TEST_F(DigestpadTest, SeveralDroppedFilesAreRefusedAndNothingIsHashed) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Write("a", "a"))),
                QUrl::fromLocalFile(QString::fromStdString(Write("b", "b")))});
  QWidget* target = Widget(form->md5Edit);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  EXPECT_FALSE(form->Running());
  EXPECT_EQ(Shown(), std::vector<std::string>(hashes::kDefaultSetSize));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("один файл за раз"), std::string::npos);
}

TEST_F(DigestpadTest, ARunShowsItsProgressInTheButtonAndTitleAndStopLeavesTheBoxes) {
  Click(&DigestForm::computeButton);
  // A sparse file of 1 GiB gives the size; the run reads zeros without end.
  const std::string path = (dir_ / "big").string();
  fs::resize_file(Write("big", ""), std::uint64_t{1} << 30);
  StartRun(std::make_unique<EndlessSource>(), path);

  WaitFor([&] { return ButtonFace().find("/с") != std::string::npos; });
  EXPECT_EQ(ButtonFace().rfind("Стоп — ", 0), 0u) << ButtonFace();
  EXPECT_NE(ButtonFace().find(" % · "), std::string::npos) << ButtonFace();
  EXPECT_NE(ButtonFace().find(" с"), std::string::npos) << ButtonFace();
  EXPECT_EQ(Title().substr(Title().size() - std::string(" % — big — Digestpad").size()),
            " % — big — Digestpad");
  // Nothing queues behind the run: "Расчет" waits, the line stays editable.
  EXPECT_FALSE(Widget(form->computeButton)->isEnabled());
  Click(&DigestForm::computeButton);
  QTest::keyClick(Widget(form->textEdit), Qt::Key_Return);
  QTest::keyClicks(Widget(form->textEdit), "!");
  EXPECT_TRUE(Widget(form->textEdit)->text().contains("!"));

  Click(&DigestForm::fileButton);  // "Стоп"
  WaitForRun();
  EXPECT_EQ(dialogs_, 0);
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(AllBurnt());
  EXPECT_EQ(Title(), "Digestpad");
  EXPECT_EQ(ButtonFace(), "Открыть и рассчитать файл...");
  EXPECT_TRUE(Widget(form->computeButton)->isEnabled());

  // The next run works as ever.
  form->openFile = [](const std::string& p, std::error_code& error) {
    return std::unique_ptr<platform::ByteSource>(platform::InputFile::OpenRegular(p, error));
  };
  ChooseFile(Write("line.txt", platform::Utf8ToCp1251(kInitialText).value()));
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_EQ(dialogs_, 1);
}

TEST_F(DigestpadTest, ClosingTheWindowMidRunStopsTheRunAndReleasesEverything) {
  auto source = std::make_unique<EndlessSource>();
  std::future<void> closed = source->closed.get_future();
  {
    auto local = digestpad::NewDigestForm();
    Widget(*local->form)->show();
    std::future<void> started = source->started.get_future();
    auto shared = std::make_shared<std::unique_ptr<EndlessSource>>(std::move(source));
    local->openFile = [shared](const std::string&, std::error_code& error) {
      error.clear();
      return std::unique_ptr<platform::ByteSource>(std::move(*shared));
    };
    local->ComputeFile(Write("any", "x"));
    started.wait();
    Widget(*local->form)->close();
  }
  // The window's release joined the run's thread, which let go of the source.
  EXPECT_EQ(closed.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

TEST_F(DigestpadTest, TheTitleNamesTheFileAndItsSizeAndARejectionKeepsIt) {
  const std::string path = Write("данные.bin", std::string(3000, 'x'));
  ChooseFile(path);
  // In Russian, whatever the locale, in units of 1024 bytes.
  const std::string fileTitle = "данные.bin (2,9 КБ) — Digestpad";
  EXPECT_EQ(Title(), fileTitle);
  const auto digests = Shown();
  ChooseFile((dir_ / "missing").string());
  ChooseFile("/dev/null");
  EXPECT_EQ(errors_.size(), 2u);
  EXPECT_EQ(Title(), fileTitle);
  EXPECT_EQ(Shown(), digests);
  Click(&DigestForm::computeButton);
  EXPECT_EQ(Title(), "Digestpad");
}

TEST_F(DigestpadTest, OutputBoxesCanBeSelectedAndCopied) {
  Click(&DigestForm::computeButton);
  QLineEdit* box = Widget(form->sha256Edit);
  box->selectAll();
  box->copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), kLineDigests[kSha256]);
}

// Whether a box is marked, and how.
gui::Highlight MarkOf(const EditBox& box) {
  const QColor base = Widget(box)->palette().color(QPalette::Base);
  if (base == QColor(0xC6, 0xEF, 0xCE)) return gui::Highlight::kMatch;
  if (base == QColor(0xFF, 0xC7, 0xCE)) return gui::Highlight::kMismatch;
  EXPECT_EQ(base, QGuiApplication::palette().color(QPalette::Base));
  return gui::Highlight::kNone;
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

TEST_F(DigestpadTest, TheCheckRowMarksTheBoxWithThePastedDigest) {
  Click(&DigestForm::computeButton);
  const auto& algorithms = hashes::DisplayOrder();
  // Each digest as given, in lower case, in groups of four with spaces, with
  // colons between bytes, on a GNU line and on a tagged line.
  const auto rows = form->DisplayRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string& hex = kLineDigests[i];
    std::string lower, spaced, colons;
    for (std::size_t k = 0; k < hex.size(); ++k) {
      const char c = hex[k];
      lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
      if (k > 0 && k % 4 == 0) spaced.push_back(' ');
      spaced.push_back(c);
      if (k > 0 && k % 2 == 0) colons.push_back(':');
      colons.push_back(lower.back());
    }
    const std::string label(algorithms[i].label);
    for (const std::string& text : {hex, lower, " " + spaced + " ", colons, lower + "  line.txt",
                                    label + " (line.txt) = " + lower}) {
      SCOPED_TRACE(text);
      Widget(form->checkEdit)->setText(QString::fromStdString(text));
      for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(MarkOf(rows[k].box), k == i ? gui::Highlight::kMatch : gui::Highlight::kNone);
      }
      EXPECT_EQ(MarkOf(form->checkEdit), gui::Highlight::kMatch);
      EXPECT_EQ(Widget(form->checkEdit)->toolTip().toStdString(), "Совпадает: " + label);
    }
  }

  std::string wrong = kLineDigests[kSha256];
  wrong[10] = wrong[10] == 'A' ? 'B' : 'A';
  // A bare digest may be any box's; a line only its own algorithm's (the
  // tag's, or those of its digest's length), as digestsum -c checks it.
  const std::string md5 = kLineDigests[kMd5];
  const std::pair<std::string, const char*> kMismatches[] = {
      {wrong, "Не совпадает ни с одним из дайджестов"},
      {"not a digest", "Не совпадает ни с одним из дайджестов"},
      {"SHA256 (x) = " + wrong, "Не совпадает: SHA256"},
      {"MD4 (x) = " + md5, "Не совпадает: MD4"},
      // Not a checksum line: a SHA-1 digest is 40 digits long.
      {"SHA1 (x) = " + md5, "Не совпадает ни с одним из дайджестов"},
      {std::string(40, 'A') + "  x", "Не совпадает: SHA1, RipeMD160"},
  };
  for (const auto& [text, tip] : kMismatches) {
    SCOPED_TRACE(text);
    Widget(form->checkEdit)->setText(QString::fromStdString(text));
    for (const auto& row : rows) EXPECT_EQ(MarkOf(row.box), gui::Highlight::kNone);
    EXPECT_EQ(MarkOf(form->checkEdit), gui::Highlight::kMismatch);
    EXPECT_EQ(Widget(form->checkEdit)->toolTip().toStdString(), tip);
  }
  // The same MD5 digest tagged MD5, or bare, matches.
  for (const std::string& text : {"MD5 (x) = " + md5, md5}) {
    Widget(form->checkEdit)->setText(QString::fromStdString(text));
    EXPECT_EQ(MarkOf(form->md5Edit), gui::Highlight::kMatch);
    EXPECT_EQ(MarkOf(form->checkEdit), gui::Highlight::kMatch);
  }
  Widget(form->checkEdit)->setText("  ");
  EXPECT_EQ(MarkOf(form->checkEdit), gui::Highlight::kNone);
  EXPECT_EQ(Widget(form->checkEdit)->toolTip(), "");

  // Both marks stay readable.
  for (const std::string& text : {kLineDigests[0], wrong}) {
    Widget(form->checkEdit)->setText(QString::fromStdString(text));
    const QPalette& palette = Widget(form->checkEdit)->palette();
    EXPECT_GE(Contrast(palette.color(QPalette::Base), palette.color(QPalette::Text)), 4.5);
  }
}

TEST_F(DigestpadTest, TheCheckMarksFollowTheComputationsThatEnd) {
  Widget(form->checkEdit)->setText(QString::fromStdString(kEmptyDigests[kSha1]));
  EXPECT_EQ(MarkOf(form->checkEdit), gui::Highlight::kMismatch);
  ChooseFile(Write("empty", ""));
  EXPECT_EQ(MarkOf(form->sha1Edit), gui::Highlight::kMatch);
  EXPECT_EQ(MarkOf(form->checkEdit), gui::Highlight::kMatch);
  Click(&DigestForm::computeButton);
  EXPECT_EQ(MarkOf(form->sha1Edit), gui::Highlight::kNone);
  EXPECT_EQ(MarkOf(form->checkEdit), gui::Highlight::kMismatch);
}

// The ten lines of `name` with the digests shown, in digestsum's tagged form.
std::string TaggedLines(const std::string& name, const std::vector<std::string>& digests) {
  std::string lines;
  for (std::size_t i = 0; i < digests.size(); ++i) {
    lines +=
        std::string(hashes::DisplayOrder()[i].label) + " (" + name + ") = " + digests[i] + "\n";
  }
  return lines;
}

TEST_F(DigestpadTest, CopyAllPutsTheTenTaggedLinesOnTheClipboard) {
  Click(&DigestForm::computeButton);
  // The window's own context menu, over its background, labels and buttons.
  const QList<QAction*> actions = Widget(*form->form)->actions();
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[1]->text(), QString::fromUtf8("Копировать все"));
  EXPECT_EQ(actions[2]->text(), QString::fromUtf8("Сохранить…"));
  actions[1]->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            TaggedLines(std::string("\"") + kInitialText + "\"", kLineDigests));

  const std::string path = Write("data.bin", "abc");
  ChooseFile(path);
  form->CopyAllClick();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), TaggedLines("data.bin", Shown()));
}

TEST_F(DigestpadTest, AnOutputBoxsMenuHasItsEditItemsAndCopyAndSave) {
  QLineEdit* box = Widget(form->sha256Edit);
  emit box->customContextMenuRequested(QPoint(5, 5));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (const QAction* action : menu->actions()) texts.append(action->text());
  menu->close();
  EXPECT_TRUE(
      texts.filter("Copy", Qt::CaseInsensitive).size() + texts.filter("Копировать").size() >= 2)
      << texts.join("|").toStdString();
  EXPECT_TRUE(texts.contains(QString::fromUtf8("Копировать все")));
  EXPECT_TRUE(texts.contains(QString::fromUtf8("Сохранить…")));
}

TEST_F(DigestpadTest, SavedDigestsPassDigestsumsCheck) {
  const std::string path = Write("data.bin", std::string(10000, 'q'));
  ChooseFile(path);
  saveAs_ = path + ".digests";
  form->SaveClick();
  EXPECT_EQ(proposed_, path + ".digests");  // beside the file
  std::ifstream saved(*saveAs_, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(saved)), {});
  EXPECT_EQ(content, TaggedLines("data.bin", Shown()));
  const auto result = testing_process::Run(testing_process::Program("apps/digestsum/digestsum"),
                                           {"-c", "data.bin.digests"}, "", dir_.string());
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  std::string ok;
  for (std::size_t i = 0; i < hashes::kDefaultSetSize; ++i) ok += "data.bin: OK\n";
  EXPECT_EQ(result.out, ok);
  EXPECT_TRUE(errors_.empty());

  // Whatever the file's name: spaces, Cyrillic, emoji, a backslash, a line
  // break (the last two escaped in the list, as coreutils writes them).
  for (const std::string name : {"Привет 😀.txt", "a\\b.bin", "line\nbreak", " lead"}) {
    SCOPED_TRACE(name);
    ChooseFile(Write(name, "content"));
    saveAs_ = (dir_ / "named.digests").string();
    form->SaveClick();
    const auto named = testing_process::Run(testing_process::Program("apps/digestsum/digestsum"),
                                            {"-c", "--status", "named.digests"}, "", dir_.string());
    EXPECT_EQ(named.status, 0) << named.out << named.err;
  }

  // A failed write is reported by name and reason.
  saveAs_ = (dir_ / "no such folder" / "x.digests").string();
  form->SaveClick();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Не удалось записать файл «" + *saveAs_ + "»: " +
                            std::make_error_code(std::errc::no_such_file_or_directory).message());
  // A cancelled dialog writes nothing.
  saveAs_ = std::nullopt;
  form->SaveClick();
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(DigestpadTest, TheUtf8ChoiceHashesTheLinesUtf8BytesAndIsKept) {
  ASSERT_TRUE(testing_hashes::LoadOpenSslProviders());
  const std::string line = "Привет, 世界 👋";
  Widget(form->textEdit)->setText(QString::fromUtf8(line));
  Click(&DigestForm::computeButton);
  ASSERT_EQ(errors_.size(), 1u);  // not in Windows-1251

  form->utf8Choice.Trigger();
  EXPECT_TRUE(form->utf8Choice.IsChecked());
  EXPECT_FALSE(form->cp1251Choice.IsChecked());
  EXPECT_EQ(Title(), "Digestpad (UTF-8)");
  Click(&DigestForm::computeButton);
  EXPECT_EQ(errors_.size(), 1u);
  const std::pair<std::size_t, const char*> kOracle[] = {
      {1, "MD4"},    {2, "MD5"},    {4, "RIPEMD160"}, {5, "SHA1"},
      {6, "SHA256"}, {7, "SHA384"}, {8, "SHA512"}};
  for (const auto& [row, name] : kOracle) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    ASSERT_NE(md, nullptr) << name;
    ASSERT_EQ(EVP_Digest(line.data(), line.size(), digest, &size, md, nullptr), 1);
    EVP_MD_free(md);
    EXPECT_EQ(Shown()[row], hashes::DigestToHex(digest, size)) << name;
  }

  // Kept in the settings: the next window starts with it.
  EXPECT_TRUE(digestpad::NewDigestForm()->utf8Line);
  form->cp1251Choice.Trigger();
  EXPECT_EQ(Title(), "Digestpad");
  EXPECT_FALSE(digestpad::NewDigestForm()->utf8Line);
}

TEST_F(DigestpadTest, CopyAndSaveAreOfferedOnlyWhenThereIsAListToMakeAndSaveOnlyForAFile) {
  // Nothing to copy yet.
  EXPECT_FALSE(form->copyItem.IsEnabled());
  EXPECT_FALSE(form->saveItem.IsEnabled());
  // A line's digests are copied; a saved list names files, so they are not saved.
  Click(&DigestForm::computeButton);
  EXPECT_TRUE(form->copyItem.IsEnabled());
  EXPECT_FALSE(form->saveItem.IsEnabled());
  EXPECT_EQ(Widget(form->saveItem)->toolTip().toStdString(),
            "Список дайджестов называет файлы: сохраняются только дайджесты файла, а не строки.");
  form->saveItem.Trigger();
  EXPECT_EQ(proposed_, "");
  EXPECT_TRUE(errors_.empty());
  form->copyItem.Trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            TaggedLines(std::string("\"") + kInitialText + "\"", kLineDigests));

  ChooseFile(Write("data.bin", "abc"));
  EXPECT_TRUE(form->saveItem.IsEnabled());
  EXPECT_NE(Widget(form->saveItem)->toolTip().toStdString().find("Сохранить"), std::string::npos);
  Click(&DigestForm::computeButton);
  EXPECT_FALSE(form->saveItem.IsEnabled());
}

TEST_F(DigestpadTest, DuringARunTheBoxesWaitTheCheckIsNeutralAndTheTitleNamesTheFile) {
  Click(&DigestForm::computeButton);
  Widget(form->checkEdit)->setText(QString::fromStdString(kLineDigests[kSha256]));
  ASSERT_EQ(MarkOf(form->sha256Edit), gui::Highlight::kMatch);
  const std::string path = (dir_ / "большой").string();
  fs::resize_file(Write("большой", ""), std::uint64_t{1} << 30);
  StartRun(std::make_unique<EndlessSource>(), path);

  EXPECT_EQ(Shown(), std::vector<std::string>(kLineDigests.size()));
  for (auto& row : form->DisplayRows()) EXPECT_EQ(MarkOf(row.box), gui::Highlight::kNone);
  EXPECT_EQ(MarkOf(form->checkEdit), gui::Highlight::kNone);
  EXPECT_EQ(Widget(form->checkEdit)->toolTip(), "");
  EXPECT_EQ(Title(), "0 % — большой — Digestpad");
  EXPECT_FALSE(form->copyItem.IsEnabled());
  EXPECT_FALSE(form->saveItem.IsEnabled());
  EXPECT_FALSE(form->openItem.IsEnabled());
  EXPECT_TRUE(form->stopItem.IsEnabled());
  // A digest pasted meanwhile is looked for once the run has ended.
  Widget(form->checkEdit)->setText(QString::fromStdString(kLineDigests[kSha1]));
  EXPECT_EQ(MarkOf(form->checkEdit), gui::Highlight::kNone);

  QApplication::setActiveWindow(Widget(*form->form));
  QTest::keyClick(Widget(form->checkEdit), Qt::Key_Escape);  // Stop
  WaitForRun();
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_EQ(MarkOf(form->sha1Edit), gui::Highlight::kMatch);
  EXPECT_EQ(MarkOf(form->checkEdit), gui::Highlight::kMatch);
  EXPECT_EQ(Title(), "Digestpad");
  EXPECT_TRUE(form->copyItem.IsEnabled());
  EXPECT_FALSE(form->stopItem.IsEnabled());
}

TEST_F(DigestpadTest, KeyboardHabitsEnterOnButtonsShortcutsAndTheMenuKey) {
  QApplication::setActiveWindow(Widget(*form->form));
  Widget(form->computeButton)->setFocus();
  QTest::keyClick(Widget(form->computeButton), Qt::Key_Return);
  EXPECT_EQ(Shown(), kLineDigests);
  Widget(form->fileButton)->setFocus();
  QTest::keyClick(Widget(form->fileButton), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(dialogs_, 1);

  Widget(form->textEdit)->setFocus();
  QTest::keyClick(Widget(form->textEdit), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(dialogs_, 2);
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(Widget(form->textEdit), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            TaggedLines(std::string("\"") + kInitialText + "\"", kLineDigests));
  const std::string path = Write("data.bin", "abc");
  ChooseFile(path);
  saveAs_ = path + ".digests";
  QTest::keyClick(Widget(form->textEdit), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(proposed_, path + ".digests");
  EXPECT_TRUE(fs::exists(*saveAs_));
  QTest::keyClick(Widget(form->textEdit), Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(form->listCheck, nullptr);  // the list dialog was cancelled

  // The captions stay as they are; the menus show the shortcuts.
  EXPECT_EQ(Widget(form->computeButton)->text(), QString::fromUtf8("Расчет"));
  EXPECT_EQ(Widget(form->fileButton)->text(), QString::fromUtf8("Открыть и рассчитать файл..."));
  const std::pair<const gui::Action*, const char*> kShortcuts[] = {
      {&form->openItem, "Ctrl+O"},
      {&form->copyItem, "Ctrl+Shift+C"},
      {&form->saveItem, "Ctrl+S"},
      {&form->listItem, "Ctrl+L"},
      {&form->stopItem, "Esc"}};
  for (const auto& [item, keys] : kShortcuts) {
    EXPECT_EQ(Widget(*item)->shortcut(), QKeySequence(keys));
    EXPECT_TRUE(Widget(*item)->isShortcutVisibleInContextMenu());
  }

  // Shift+F10 opens the focused box's menu, with the window's items in it.
  Widget(form->sha256Edit)->setFocus();
  QTest::keyClick(Widget(form->sha256Edit), Qt::Key_F10, Qt::ShiftModifier);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions().contains(Widget(form->copyItem)));
  EXPECT_TRUE(menu->actions().contains(Widget(form->listItem)));
  menu->close();
}

// Drops `paths` on the SHA-1 box (an edit box would take them as text otherwise).
void DropFiles(DigestForm& form, const std::vector<std::string>& paths,
               Qt::KeyboardModifiers keys = Qt::NoModifier) {
  QMimeData data;
  QList<QUrl> urls;
  for (const auto& path : paths) urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
  data.setUrls(urls);
  QWidget* target = Widget(form.sha1Edit);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, keys);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, keys);
  QApplication::sendEvent(target, &drop);
}

TEST_F(DigestpadTest, AFileDroppedDuringARunAsksWhetherToStopTheRunAndHashIt) {
  const std::string line = Write("line.txt", platform::Utf8ToCp1251(kInitialText).value());
  StartRun(std::make_unique<EndlessSource>(), Write("big", "x"));
  const auto real = [](const std::string& p, std::error_code& error) {
    return std::unique_ptr<platform::ByteSource>(platform::InputFile::OpenRegular(p, error));
  };
  form->openFile = real;

  answer_ = false;
  DropFiles(*form, {line});
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], "Идет расчет файла «big». Остановить его и рассчитать «line.txt»?");
  EXPECT_TRUE(form->Running());

  answer_ = true;
  DropFiles(*form, {line});
  EXPECT_EQ(questions_.size(), 2u);
  WaitForRun();  // the stopped run
  WaitForRun();  // the dropped file's
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_EQ(Title(), "line.txt (43 байта) — Digestpad");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DigestpadTest, LongDigestsShowFromTheirStartWithTheWholeDigestInTheTooltip) {
  Click(&DigestForm::computeButton);
  for (auto& row : form->DisplayRows()) {
    const QLineEdit* box = Widget(row.box);
    EXPECT_EQ(box->toolTip(), box->text());
    EXPECT_EQ(box->cursorPosition(), 0);
  }
  ChooseFile(Write("data.bin", std::string(5000, 'z')));
  for (auto& row : form->DisplayRows()) {
    const QLineEdit* box = Widget(row.box);
    EXPECT_EQ(box->toolTip(), box->text());
    EXPECT_EQ(box->cursorPosition(), 0);
  }
}

// Waits for the list window's check to end.
void WaitForListCheck(digestpad::ListCheckForm& list) {
  QEventLoop loop;
  list.checkRunEnded = [&loop] { loop.quit(); };
  if (list.Running()) loop.exec();
  list.checkRunEnded = nullptr;
}

TEST_F(DigestpadTest, CtrlLAndADropWithCtrlCheckAListInTheListWindow) {
  Write("a.txt", "a");
  const std::string list = Write(
      "a.txt.digests", "SHA256 (a.txt) = " + std::string(64, '0') + "\nSHA256 (a.txt) = 00\n");
  chosenList_ = list;
  form->listItem.Trigger();
  ASSERT_NE(form->listCheck, nullptr);
  auto& window = **form->listCheck;
  EXPECT_TRUE(Widget(*window.form)->isVisible());
  WaitForListCheck(window);
  EXPECT_EQ(window.entriesView.RowCount(), 1);  // the second line is not a checksum line
  EXPECT_EQ(window.entriesView.Cell(0, 1), "НЕ СОВПАДАЕТ");

  // A list saved by the window, dropped with Ctrl held.
  ChooseFile(Write("b.bin", "b"));
  saveAs_ = (dir_ / "b.bin.digests").string();
  form->SaveClick();
  DropFiles(*form, {*saveAs_}, Qt::ControlModifier);
  WaitForListCheck(window);
  EXPECT_EQ(window.entriesView.RowCount(), static_cast<int>(hashes::kDefaultSetSize));
  EXPECT_EQ(Widget(window.summaryLabel)->text().toStdString(),
            std::to_string(hashes::kDefaultSetSize) + " верно");
  EXPECT_EQ(Shown().size(), hashes::kDefaultSetSize);  // the main window's boxes stay
  EXPECT_FALSE(form->Running());
  EXPECT_TRUE(errors_.empty());
}

// The texts that a window shows: its title, its controls' texts and tooltips,
// its items and the menus it opens.
void CollectTexts(QWidget* window, std::vector<QString>& texts) {
  texts.push_back(window->windowTitle());
  // An item's text and tooltip without their shortcut (the key names are Qt's).
  const auto item = [&](const QAction* action) {
    texts.push_back(action->text().split('\t').front().remove('&'));
    texts.push_back(action->toolTip().split('\t').front());
  };
  for (const QAction* action : window->actions()) item(action);
  for (QWidget* child : window->findChildren<QWidget*>()) {
    texts.push_back(child->toolTip());
    if (auto* label = qobject_cast<QLabel*>(child)) texts.push_back(label->text());
    if (auto* button = qobject_cast<QPushButton*>(child)) texts.push_back(button->text());
    if (auto* tree = qobject_cast<QTreeWidget*>(child)) {
      for (int c = 0; c < tree->columnCount(); ++c) texts.push_back(tree->headerItem()->text(c));
      for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        texts.push_back(tree->topLevelItem(r)->text(1));
      }
    }
    if (auto* edit = qobject_cast<QLineEdit*>(child)) {
      emit edit->customContextMenuRequested(QPoint(2, 2));
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (const QAction* action : menu->actions()) item(action);
        menu->close();
      }
    }
  }
}

// With Qt's Russian translations loaded, no text of either window is English:
// what is left once the names of the digests, of the program and of the code
// pages are taken out has no Latin letter.
TEST_F(DigestpadTest, UnderARussianLocaleNoTextOfEitherWindowIsEnglish) {
  QTranslator translator;
  ASSERT_TRUE(translator.load(QLocale(QLocale::Russian), "qtbase", "_",
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
  QCoreApplication::installTranslator(&translator);
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  auto ru = digestpad::NewDigestForm();
  Widget(*ru->form)->show();
  std::vector<QString> texts;

  // A run: its title, its button, the question of a drop.
  ru->openFile = [](const std::string&, std::error_code& error) {
    error.clear();
    return std::unique_ptr<platform::ByteSource>(std::make_unique<EndlessSource>());
  };
  fs::resize_file(Write("большой", ""), std::uint64_t{1} << 30);
  ru->ComputeFile((dir_ / "большой").string());
  CollectTexts(Widget(*ru->form), texts);
  answer_ = false;
  DropFiles(*ru, {Write("другой", "x")});
  ru->StopClick();
  {
    QEventLoop loop;
    ru->fileRunEnded = [&loop] { loop.quit(); };
    if (ru->Running()) loop.exec();
  }
  // After a line, after a file, with a check that fails.
  ru->ComputeClick();
  CollectTexts(Widget(*ru->form), texts);
  ru->openFile = form->openFile;
  {
    QEventLoop loop;
    ru->fileRunEnded = [&loop] { loop.quit(); };
    ru->ComputeFile(Write("данные", std::string(3000, 'x')));
    if (ru->Running()) loop.exec();
  }
  Widget(ru->checkEdit)->setText("MD4 (данные) = 00000000000000000000000000000000");
  CollectTexts(Widget(*ru->form), texts);

  // The list window with an entry in each state.
  fs::create_directories(dir_ / "папка");
  ru->CheckList(Write("список", "SHA256 (данные) = " + std::string(64, '0') + "\n" +
                                    "SHA256 (нет) = " + std::string(64, '0') + "\n" +
                                    "SHA256 (папка) = " + std::string(64, '0') + "\n" +
                                    "не строка\n"));
  ASSERT_NE(ru->listCheck, nullptr);
  WaitForListCheck(**ru->listCheck);
  CollectTexts(Widget(*(*ru->listCheck)->form), texts);
  texts.push_back(QString::fromStdString((*ru->listCheck)->Report()));
  for (const auto& question : questions_) texts.push_back(QString::fromStdString(question));

  QStringList allowed = {"Digestpad", "UTF-8", "Windows-1251"};
  for (const auto& algorithm : hashes::DisplayOrder()) {
    allowed.append(QString::fromUtf8(algorithm.label.data(), algorithm.label.size()));
  }
  // The system's reason for the folder that cannot be read follows the
  // system's locale, which may be C here.
  allowed.append(QString::fromStdString(std::make_error_code(std::errc::is_a_directory).message()));
  std::sort(allowed.begin(), allowed.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (QString text : texts) {
    const QString original = text;
    if (text.contains(QRegularExpression("^[0-9A-F]+$"))) continue;  // a digest's tooltip
    for (const QString& word : allowed) text.remove(word);
    EXPECT_FALSE(text.contains(QRegularExpression("[A-Za-z]"))) << original.toStdString();
  }
  QLocale::setDefault(QLocale::c());
  QCoreApplication::removeTranslator(&translator);
}

}  // namespace
