// Digestpad's window through the toolkit's handles alone (gui/Probe.h), so
// that the same source runs on the null backend in every build and on Qt and
// Win32 as their conformance suites: the layout for the family's default
// rows, the digests of the line and of a file on the road, the runs and their
// stop, the check row's marks, the clipboard, saving, the keys and the drops.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunProcess.h"
#include "apps/digestpad/DigestForm.h"
#include "apps/digestpad/ListCheckForm.h"
#include "gui/Probe.h"
#include "gui/Toolkit.h"
#include "hashes/DigestSet.h"
#include "platform/Cp1251.h"
#include "road/DigestRoad.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
namespace probe = gui::probe;
using digestpad::DigestForm;

constexpr char kInitialText[] = "Тестовая строка для расчета различных хешей";

// Digests of the initial line's 43 Windows-1251 bytes and of the empty message,
// as PHP 8.2's hash() gives them (haval256,5, md4, md5, ripemd128, ripemd160,
// sha1, sha256, sha384, sha512, tiger192,3), by the family's name.
const std::map<std::string, std::string, std::less<>> kKnownLineDigests = {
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
const std::map<std::string, std::string, std::less<>> kKnownEmptyDigests = {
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

std::string OwnHex(const hashes::DigestAlgorithm& algorithm, std::string_view message) {
  auto hash = algorithm.create();
  hash.ref.Init();
  hash.ref.UpdateStr(message);
  hashes::Digest digest(algorithm.digestSize);
  hash.ref.Final(digest.data());
  return hashes::DigestToHex(digest);
}

// The digests of `message` for the window's rows: the known ones above, and
// for a digest that has none there, its own (its known answers are the hash
// tests').
std::vector<std::string> ForTheRows(const std::map<std::string, std::string, std::less<>>& known,
                                    std::string_view message) {
  std::vector<std::string> digests;
  for (const auto& algorithm : hashes::DefaultSet()) {
    const auto found = known.find(algorithm.name);
    digests.push_back(found != known.end() ? found->second : OwnHex(algorithm, message));
  }
  return digests;
}
const std::string kLineBytes = platform::Utf8ToCp1251(kInitialText).value();
const std::vector<std::string> kLineDigests = ForTheRows(kKnownLineDigests, kLineBytes);
const std::vector<std::string> kEmptyDigests = ForTheRows(kKnownEmptyDigests, "");
const std::vector<std::string> kNoDigests(hashes::kDefaultSetSize);
constexpr std::size_t kSha1 = hashes::IndexOf<hashes::Sha1Hash>();
constexpr std::size_t kMd5 = hashes::IndexOf<hashes::Md5Hash>();
constexpr std::size_t kSha256 = hashes::IndexOf<hashes::Sha256Hash>();

// The lines of `name` with `digests`, in digestsum's tagged form.
std::string TaggedLines(const std::string& name, const std::vector<std::string>& digests) {
  std::string lines;
  for (std::size_t i = 0; i < digests.size(); ++i) {
    lines += std::string(hashes::DefaultSet()[i].label) + " (" + name + ") = " + digests[i] + "\n";
  }
  return lines;
}

// The clipboard's text with Windows' CR LF as LF.
std::string Clipboard() {
  std::string text = probe::ClipboardText();
  std::erase(text, '\r');
  return text;
}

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

std::string Utf8(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

class DigestpadFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form->form->Show();
    dir_ = fs::temp_directory_path() / fs::path(u8"digestpad-форма-");
    dir_ += std::to_string(std::random_device{}());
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
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // A file of `content` in the test's folder; its path as UTF-8, as the
  // programs take paths.
  std::string Write(const std::u8string& name, const std::string& content) {
    const fs::path path = dir_ / fs::path(name);
    std::ofstream(path, std::ios::binary) << content;
    return Utf8(path);
  }
  std::string Path(const std::u8string& name) { return Utf8(dir_ / fs::path(name)); }
  std::vector<std::string> Shown() {
    std::vector<std::string> texts;
    for (auto& row : form->DisplayRows()) texts.push_back(probe::Text(row.box));
    return texts;
  }
  // Chooses the file in the dialog and waits for its run to end.
  void ChooseFile(const std::optional<std::string>& path) {
    chosen_ = path;
    probe::Click(form->fileButton);
    WaitForRun();
  }
  // Runs the window's loop until the file run ends (at once when none is on).
  void WaitForRun() {
    bool ended = !form->Running();
    form->fileRunEnded = [&ended] { ended = true; };
    probe::RunUntil([&] { return ended; });
    form->fileRunEnded = nullptr;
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
  std::string Title() { return probe::Caption(*form->form); }
  std::string ButtonFace() { return probe::Text(form->fileButton); }
  bool AllBurnt() {
    return !form->haval->initialized && !form->md4->initialized && !form->md5->initialized &&
           !form->ripemd128->initialized && !form->ripemd160->initialized &&
           !form->sha1->initialized && !form->sha256->initialized && !form->sha384->initialized &&
           !form->sha512->initialized && !form->tiger->initialized;
  }
  void UseRealFiles() {
    form->openFile = [](const std::string& p, std::error_code& error) {
      return std::unique_ptr<platform::ByteSource>(platform::InputFile::OpenRegular(p, error));
    };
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

TEST_F(DigestpadFormTest, StartsWithTheTestLineAndEmptyBoxesOfFixedSize) {
  EXPECT_EQ(Title(), "Digestpad");
  EXPECT_EQ(probe::Text(form->textEdit), kInitialText);
  EXPECT_EQ(Shown(), kNoDigests);
  EXPECT_TRUE(AllBurnt());
  // 495 x 352 with ten rows; each further row adds 24 pixels.
  const int n = static_cast<int>(hashes::DefaultSet().size());
  EXPECT_EQ(probe::ClientArea(*form->form), (probe::Rect{0, 0, 495, 112 + 24 * n}));
  EXPECT_TRUE(probe::IsSizeLocked(*form->form));
  EXPECT_TRUE(probe::IsCentred(*form->form));
}

// Every digest of the default set has its row, in display order from the top:
// its label, then its read-only output box, each row 24 pixels below the one
// before; the line, its button, the file button and the check row below them.
TEST_F(DigestpadFormTest, EachDefaultDigestHasItsRowInDisplayOrder) {
  const auto rows = form->DisplayRows();
  ASSERT_EQ(rows.size(), hashes::DefaultSet().size());
  const int n = static_cast<int>(rows.size());
  std::vector<gui::Control> controls;
  for (int i = 0; i < n; ++i) {
    auto& row = rows[static_cast<std::size_t>(i)];
    SCOPED_TRACE(std::string(row.algorithm->name));
    EXPECT_EQ(row.algorithm, &hashes::DefaultSet()[static_cast<std::size_t>(i)]);
    EXPECT_FALSE(row.algorithm->extra);
    EXPECT_EQ(probe::Geometry(row.box), (probe::Rect{64, 8 + 24 * i, 425, 22}));
    EXPECT_EQ(probe::Text(row.box), "");
    EXPECT_TRUE(probe::IsReadOnly(row.box));
    EXPECT_FALSE(probe::IsMasked(row.box));
    EXPECT_EQ(probe::Text(row.label), row.algorithm->label);
    EXPECT_EQ(probe::Geometry(row.label).left, probe::Geometry(form->lineLabel).left);
    controls.push_back(row.box);
    controls.push_back(row.label);
  }
  const int line = 16 + 24 * n;
  struct Place {
    gui::Control control;
    probe::Rect at;
  };
  for (const Place& place :
       {Place{form->textEdit, {63, line, 354, 22}}, Place{form->computeButton, {424, line, 64, 22}},
        Place{form->fileButton, {63, line + 32, 354, 22}},
        Place{form->checkEdit, {63, line + 64, 426, 22}}}) {
    EXPECT_EQ(probe::Geometry(place.control), place.at);
    controls.push_back(place.control);
  }
  // The check row ends where the output boxes end.
  EXPECT_EQ(probe::Geometry(form->checkEdit).Right(), probe::Geometry(form->sha1Edit).Right());
  EXPECT_FALSE(probe::IsReadOnly(form->textEdit));
  EXPECT_FALSE(probe::IsReadOnly(form->checkEdit));
  EXPECT_EQ(probe::Text(form->lineLabel), "Строка");
  EXPECT_EQ(probe::Text(form->computeButton), "Расчет");
  EXPECT_EQ(probe::Text(form->fileButton), "Открыть и рассчитать файл...");
  EXPECT_EQ(probe::Text(form->checkLabel), "Проверка");
  controls.push_back(form->lineLabel);
  controls.push_back(form->checkLabel);
  // Inside the window, apart from each other, all in Tahoma of 11 pixels.
  const probe::Rect client = probe::ClientArea(*form->form);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(probe::Text(controls[i]));
    EXPECT_TRUE(client.Contains(probe::Geometry(controls[i])));
    EXPECT_EQ(probe::FontFace(controls[i]), "Tahoma");
    EXPECT_EQ(probe::FontPixelHeight(controls[i]), 11);
    for (std::size_t k = 0; k < i; ++k) {
      EXPECT_FALSE(probe::Geometry(controls[i]).Intersects(probe::Geometry(controls[k])))
          << probe::Text(controls[k]);
    }
  }
}

TEST_F(DigestpadFormTest, EveryLabelKeepsTwoPixelsFromItsBox) {
  std::vector<std::pair<gui::Control, gui::Control>> pairs;
  for (auto& row : form->DisplayRows()) pairs.emplace_back(row.label, row.box);
  pairs.emplace_back(form->lineLabel, form->textEdit);
  pairs.emplace_back(form->checkLabel, form->checkEdit);
  for (const auto& [labelControl, boxControl] : pairs) {
    SCOPED_TRACE(probe::Text(labelControl));
    const probe::Rect label = probe::Geometry(labelControl);
    const probe::Rect box = probe::Geometry(boxControl);
    EXPECT_GE(box.left - label.Right(), 2);
    const int middle = label.top + label.height / 2;
    EXPECT_GE(middle, box.top);
    EXPECT_LT(middle, box.Bottom());
  }
}

TEST_F(DigestpadFormTest, FocusStartsInTheLineTabRunsTopToBottomAndEnterComputes) {
  EXPECT_TRUE(probe::HasFocus(form->textEdit));
  std::vector<gui::Control> order;
  for (auto& row : form->DisplayRows()) order.push_back(row.box);
  order.insert(order.end(),
               {form->textEdit, form->computeButton, form->fileButton, form->checkEdit});
  for (std::size_t i = 0; i < order.size(); ++i) {
    const gui::Control& next = order[(i + 1) % order.size()];
    EXPECT_EQ(probe::NextInTabOrder(order[i]), next.Peer()) << i;
    EXPECT_EQ(probe::NextInTabOrder(next, true), order[i].Peer()) << i;
    // Display order is top to bottom, then left to right.
    if (i + 1 < order.size()) {
      const probe::Rect a = probe::Geometry(order[i]), b = probe::Geometry(next);
      EXPECT_TRUE(a.top < b.top || (a.top == b.top && a.left < b.left)) << i;
    }
  }
  form->textEdit.SetFocus();
  probe::PressKey(*form->form, "Enter");
  EXPECT_EQ(Shown(), kLineDigests);
}

TEST_F(DigestpadFormTest, OutputBoxesAreReadOnly) {
  probe::Type(form->md5Edit, "typed");
  EXPECT_EQ(probe::Text(form->md5Edit), "");
}

TEST_F(DigestpadFormTest, ComputeShowsTheDigestsOfTheLinesWindows1251Bytes) {
  probe::Click(form->computeButton);
  const auto shown = Shown();
  EXPECT_EQ(shown, kLineDigests);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].size(), 2 * hashes::DefaultSet()[i].digestSize);
    EXPECT_EQ(shown[i].find_first_not_of("0123456789ABCDEF"), std::string::npos);
  }
  EXPECT_TRUE(AllBurnt());

  // Again, over text put into an output box: the same texts.
  form->md5Edit.SetText("typed");
  probe::Click(form->computeButton);
  EXPECT_EQ(Shown(), kLineDigests);

  probe::Type(form->textEdit, "");
  probe::Click(form->computeButton);
  EXPECT_EQ(Shown(), kEmptyDigests);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DigestpadFormTest, ALineOutsideWindows1251IsReportedAndChangesNothing) {
  probe::Click(form->computeButton);
  probe::Type(form->textEdit, "строка 中 🙂");
  probe::Click(form->computeButton);
  EXPECT_EQ(Shown(), kLineDigests);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("Windows-1251"), std::string::npos);
}

TEST_F(DigestpadFormTest, AFileOfTheLinesBytesGivesTheSameDigestsAndItsNameAndSizeInTheTitle) {
  ChooseFile(Write(u8"Ёлка digestpad.txt", kLineBytes));
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_TRUE(AllBurnt());
  // In Russian, whatever the locale.
  EXPECT_EQ(Title(), "Ёлка digestpad.txt (43 байта) — Digestpad");
  EXPECT_EQ(ButtonFace(), "Открыть и рассчитать файл...");
}

// The parallel road reads blocks of kRoadBlockSize (the hashes still get pieces
// of 4096 bytes), until a read gives 0 bytes; a file of one block at most is
// read up to the size its stamp gave.
TEST_F(DigestpadFormTest, FilesAreReadInTheRoadsBlocks) {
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
    ChooseFile(Write(u8"data", content));
    EXPECT_EQ(reads, rounds);
    std::vector<std::string> expected;
    for (const auto& algorithm : hashes::DefaultSet())
      expected.push_back(OwnHex(algorithm, content));
    EXPECT_EQ(Shown(), size == 0 ? kEmptyDigests : expected);
  }
}

TEST_F(DigestpadFormTest, ACancelledDialogChangesNothing) {
  probe::Click(form->computeButton);
  ChooseFile(std::nullopt);
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DigestpadFormTest, AFileThatCannotBeOpenedIsReportedAndChangesNothing) {
  probe::Click(form->computeButton);
  // Named as the file system gives it, with characters Windows-1251 lacks.
  const std::string missing = Path(u8"нет такого 日本 ✓.bin");
  ChooseFile(missing);
  EXPECT_EQ(Shown(), kLineDigests);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].rfind("Не удалось открыть файл «" + missing + "»: ", 0), 0u) << errors_[0];
}

TEST_F(DigestpadFormTest, AReadFailureMidRunIsReportedShowsNoDigestAndTheWindowLivesOn) {
  probe::Click(form->computeButton);
  const std::string path = Write(u8"failing", "x");
  StartRun(std::make_unique<EndlessSource>(3), path);
  WaitForRun();
  EXPECT_EQ(Shown(), kLineDigests);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Не удалось прочитать файл «" + path +
                            "»: " + std::make_error_code(std::errc::io_error).message());
  EXPECT_TRUE(AllBurnt());
  EXPECT_EQ(Title(), "Digestpad");
  probe::Type(form->textEdit, "");
  probe::Click(form->computeButton);
  EXPECT_EQ(Shown(), kEmptyDigests);
}

TEST_F(DigestpadFormTest, OnlyRegularFilesAreHashed) {
  probe::Click(form->computeButton);
  struct Case {
    std::string path;
    const char* kind;
  };
  std::vector<Case> cases = {{Utf8(dir_), "папка"}};
#ifndef _WIN32
  const std::string fifo = Path(u8"pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: opening it to read would wait
  cases.push_back({fifo, "канал"});
  cases.push_back({"/dev/zero", "устройство"});
#endif
  for (const auto& c : cases) {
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

TEST_F(DigestpadFormTest, ADroppedFileIsHashedLikeAChosenOneAndSeveralAreRefused) {
  probe::Drop(*form->form, {Write(u8"a", "a"), Write(u8"b", "b")});
  EXPECT_FALSE(form->Running());
  EXPECT_EQ(Shown(), kNoDigests);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("один файл за раз"), std::string::npos);

  probe::Drop(*form->form, {Write(u8"dropped.txt", kLineBytes)});
  WaitForRun();
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_EQ(dialogs_, 0);
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(DigestpadFormTest, ARunShowsItsProgressInTheButtonAndTitleAndStopLeavesTheBoxes) {
  probe::Click(form->computeButton);
  // A sparse file of 1 GiB gives the size; the run reads zeros without end.
  const std::string path = Write(u8"big", "");
  fs::resize_file(fs::path(std::u8string(path.begin(), path.end())), std::uint64_t{1} << 30);
  StartRun(std::make_unique<EndlessSource>(), path);

  probe::RunUntil([&] { return ButtonFace().find("/с") != std::string::npos; });
  EXPECT_EQ(ButtonFace().rfind("Стоп — ", 0), 0u) << ButtonFace();
  EXPECT_NE(ButtonFace().find(" % · "), std::string::npos) << ButtonFace();
  EXPECT_NE(ButtonFace().find(" с"), std::string::npos) << ButtonFace();
  EXPECT_TRUE(Title().ends_with(" % — big — Digestpad")) << Title();
  // Nothing queues behind the run: "Расчет" waits, the line stays editable.
  EXPECT_FALSE(probe::IsEnabled(form->computeButton));
  probe::Click(form->computeButton);
  form->textEdit.SetFocus();
  probe::PressKey(*form->form, "Enter");
  probe::Type(form->textEdit, std::string(kInitialText) + "!");
  EXPECT_EQ(probe::Text(form->textEdit), std::string(kInitialText) + "!");
  EXPECT_EQ(Shown(), kNoDigests);

  probe::Click(form->fileButton);  // "Стоп"
  WaitForRun();
  EXPECT_EQ(dialogs_, 0);
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(AllBurnt());
  EXPECT_EQ(Title(), "Digestpad");
  EXPECT_EQ(ButtonFace(), "Открыть и рассчитать файл...");
  EXPECT_TRUE(probe::IsEnabled(form->computeButton));

  // The next run works as ever.
  UseRealFiles();
  ChooseFile(Write(u8"line.txt", kLineBytes));
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_EQ(dialogs_, 1);
}

TEST_F(DigestpadFormTest, ClosingTheWindowMidRunStopsTheRunAndReleasesEverything) {
  auto source = std::make_unique<EndlessSource>();
  std::future<void> closed = source->closed.get_future();
  {
    auto local = digestpad::NewDigestForm();
    local->form->Show();
    std::future<void> started = source->started.get_future();
    auto shared = std::make_shared<std::unique_ptr<EndlessSource>>(std::move(source));
    local->openFile = [shared](const std::string&, std::error_code& error) {
      error.clear();
      return std::unique_ptr<platform::ByteSource>(std::move(*shared));
    };
    local->ComputeFile(Write(u8"any", "x"));
    started.wait();
    probe::Close(*local->form);
  }
  // The window's release joined the run's thread, which let go of the source.
  EXPECT_EQ(closed.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

TEST_F(DigestpadFormTest, TheTitleNamesTheFileAndItsSizeAndARejectionKeepsIt) {
  ChooseFile(Write(u8"данные.bin", std::string(3000, 'x')));
  // In Russian, whatever the locale, in units of 1024 bytes.
  const std::string fileTitle = "данные.bin (2,9 КБ) — Digestpad";
  EXPECT_EQ(Title(), fileTitle);
  const auto digests = Shown();
  ChooseFile(Path(u8"missing"));
  ChooseFile(Utf8(dir_));
  EXPECT_EQ(errors_.size(), 2u);
  EXPECT_EQ(Title(), fileTitle);
  EXPECT_EQ(Shown(), digests);
  probe::Click(form->computeButton);
  EXPECT_EQ(Title(), "Digestpad");
}

TEST_F(DigestpadFormTest, TheCheckRowMarksTheBoxWithThePastedDigest) {
  probe::Click(form->computeButton);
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
    const std::string label(rows[i].algorithm->label);
    for (const std::string& text : {hex, lower, " " + spaced + " ", colons, lower + "  line.txt",
                                    label + " (line.txt) = " + lower}) {
      SCOPED_TRACE(text);
      probe::Type(form->checkEdit, text);
      for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(probe::MarkOf(rows[k].box),
                  k == i ? gui::Highlight::kMatch : gui::Highlight::kNone);
      }
      EXPECT_EQ(probe::MarkOf(form->checkEdit), gui::Highlight::kMatch);
      EXPECT_EQ(probe::ToolTip(form->checkEdit), "Совпадает: " + label);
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
    probe::Type(form->checkEdit, text);
    for (auto& row : rows) EXPECT_EQ(probe::MarkOf(row.box), gui::Highlight::kNone);
    EXPECT_EQ(probe::MarkOf(form->checkEdit), gui::Highlight::kMismatch);
    EXPECT_EQ(probe::ToolTip(form->checkEdit), tip);
  }
  // The same MD5 digest tagged MD5, or bare, matches.
  for (const std::string& text : {"MD5 (x) = " + md5, md5}) {
    probe::Type(form->checkEdit, text);
    EXPECT_EQ(probe::MarkOf(form->md5Edit), gui::Highlight::kMatch);
    EXPECT_EQ(probe::MarkOf(form->checkEdit), gui::Highlight::kMatch);
  }
  probe::Type(form->checkEdit, "  ");
  EXPECT_EQ(probe::MarkOf(form->checkEdit), gui::Highlight::kNone);
  EXPECT_EQ(probe::ToolTip(form->checkEdit), "");
}

TEST_F(DigestpadFormTest, TheCheckMarksFollowTheComputationsThatEnd) {
  probe::Type(form->checkEdit, kEmptyDigests[kSha1]);
  EXPECT_EQ(probe::MarkOf(form->checkEdit), gui::Highlight::kMismatch);
  ChooseFile(Write(u8"empty", ""));
  EXPECT_EQ(probe::MarkOf(form->sha1Edit), gui::Highlight::kMatch);
  EXPECT_EQ(probe::MarkOf(form->checkEdit), gui::Highlight::kMatch);
  probe::Click(form->computeButton);
  EXPECT_EQ(probe::MarkOf(form->sha1Edit), gui::Highlight::kNone);
  EXPECT_EQ(probe::MarkOf(form->checkEdit), gui::Highlight::kMismatch);
}

TEST_F(DigestpadFormTest, CopyAllPutsOneTaggedLinePerRowOnTheClipboard) {
  probe::Click(form->computeButton);
  // The window's own context menu, over its background, labels and buttons.
  const auto items = probe::MenuItems(*form->form);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[1], "Копировать все");
  EXPECT_EQ(items[2], "Сохранить…");
  form->copyItem.Trigger();
  EXPECT_EQ(Clipboard(), TaggedLines(std::string("\"") + kInitialText + "\"", kLineDigests));

  ChooseFile(Write(u8"data.bin", "abc"));
  form->CopyAllClick();
  EXPECT_EQ(Clipboard(), TaggedLines("data.bin", Shown()));
}

TEST_F(DigestpadFormTest, AnOutputBoxsMenuHasCopyAllSaveAndTheListCheck) {
  const auto items = probe::MenuItems(form->sha256Edit);
  for (const char* item : {"Копировать все", "Сохранить…", "Проверить список…"}) {
    EXPECT_NE(std::find(items.begin(), items.end(), item), items.end()) << item;
  }
  const auto line = probe::MenuItems(form->textEdit);
  EXPECT_EQ(line, (std::vector<std::string>{"Windows-1251", "UTF-8"}));
}

TEST_F(DigestpadFormTest, SavedDigestsPassDigestsumsCheck) {
  const std::string path = Write(u8"data.bin", std::string(10000, 'q'));
  ChooseFile(path);
  saveAs_ = path + ".digests";
  form->SaveClick();
  EXPECT_EQ(proposed_, path + ".digests");  // beside the file
  std::ifstream saved(fs::path(std::u8string(saveAs_->begin(), saveAs_->end())), std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(saved)), {});
  EXPECT_EQ(content, TaggedLines("data.bin", Shown()));
  const auto result = testing_process::Run(testing_process::Program("apps/digestsum/digestsum"),
                                           {"-c", "data.bin.digests"}, "", Utf8(dir_));
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  std::string ok;
  for (std::size_t i = 0; i < hashes::DefaultSet().size(); ++i) ok += "data.bin: OK\n";
  std::string out = result.out;
  std::erase(out, '\r');
  EXPECT_EQ(out, ok);
  EXPECT_TRUE(errors_.empty());

  // Whatever the file's name: spaces, Cyrillic, emoji, a backslash, a line
  // break (the last two escaped in the list, as coreutils writes them).
#ifdef _WIN32
  const std::u8string names[] = {u8"Привет 😀.txt", u8" lead"};
#else
  const std::u8string names[] = {u8"Привет 😀.txt", u8"a\\b.bin", u8"line\nbreak", u8" lead"};
#endif
  for (const std::u8string& name : names) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    ChooseFile(Write(name, "content"));
    saveAs_ = Path(u8"named.digests");
    form->SaveClick();
    const auto named = testing_process::Run(testing_process::Program("apps/digestsum/digestsum"),
                                            {"-c", "--status", "named.digests"}, "", Utf8(dir_));
    EXPECT_EQ(named.status, 0) << named.out << named.err;
  }

  // A failed write is reported by name and reason.
  saveAs_ = Utf8(dir_ / "no such folder" / "x.digests");
  form->SaveClick();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].rfind("Не удалось записать файл «" + *saveAs_ + "»: ", 0), 0u) << errors_[0];
  // A cancelled dialog writes nothing.
  saveAs_ = std::nullopt;
  form->SaveClick();
  EXPECT_EQ(errors_.size(), 1u);
}

// Known answers from coreutils' md5sum, sha1sum, sha256sum, sha384sum,
// sha512sum and OpenSSL's RIPEMD-160 of the line's 33 UTF-8 bytes.
TEST_F(DigestpadFormTest, TheUtf8ChoiceHashesTheLinesUtf8BytesAndIsKept) {
  probe::Type(form->textEdit, "Привет, 世界 👋");
  probe::Click(form->computeButton);
  ASSERT_EQ(errors_.size(), 1u);  // not in Windows-1251

  form->utf8Choice.Trigger();
  EXPECT_TRUE(form->utf8Choice.IsChecked());
  EXPECT_FALSE(form->cp1251Choice.IsChecked());
  EXPECT_EQ(Title(), "Digestpad (UTF-8)");
  probe::Click(form->computeButton);
  EXPECT_EQ(errors_.size(), 1u);
  const std::pair<gui::EditBox*, const char*> kKnown[] = {
      {&form->md5Edit, "52778F4E726047ED994D67030DB9D41D"},
      {&form->sha1Edit, "B99AB06EB4A0782054E5E637C77D68E11E8CD368"},
      {&form->ripemd160Edit, "1243D6E3314C60CCCBF65C2C4C8EFF7AB232B59E"},
      {&form->sha256Edit, "0F25B601EA231481CE2E87FBFB108F9E21404632555571D9AB1E5B91B19D223D"},
      {&form->sha384Edit,
       "D95B2A2C0360497B3527341DAACDF571EC90F5A879D0BBC9FB11E3A158285A9A707932E2D3FDB4D85E33BE4E479"
       "F"
       "2F13"},
      {&form->sha512Edit,
       "CA7287EF9EF3206EA9543BBDBFE24B8A7B35198E29F3D758AA0214DB51EFA62865E2FAC063791905FF35E0A4702"
       "B"
       "FC9A2890B42BF3607936DCF5885C7BA3AD16"},
  };
  for (const auto& [box, hex] : kKnown) EXPECT_EQ(probe::Text(*box), hex);

  // Kept in the settings: the next window starts with it.
  EXPECT_TRUE(digestpad::NewDigestForm()->utf8Line);
  form->cp1251Choice.Trigger();
  EXPECT_EQ(Title(), "Digestpad");
  EXPECT_FALSE(digestpad::NewDigestForm()->utf8Line);
}

TEST_F(DigestpadFormTest, ASettingThatCannotBeWrittenIsReported) {
  const std::string name = gui::SettingsFileName();
  const fs::path settings(std::u8string(name.begin(), name.end()));
  std::error_code ignored;
  fs::remove_all(settings, ignored);
  fs::create_directories(settings);  // a folder where the file should be
  form->SetLineEncoding(true);
  fs::remove_all(settings, ignored);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("Не удалось сохранить"), std::string::npos) << errors_[0];
  EXPECT_NE(errors_[0].find(name), std::string::npos) << errors_[0];
  // Written where it can be, with the system's line ends.
  form->SetLineEncoding(false);
  EXPECT_EQ(errors_.size(), 1u);
  std::ifstream in(settings, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
#ifdef _WIN32
  EXPECT_EQ(written, "[General]\r\nlineEncoding=windows-1251\r\n");
#else
  EXPECT_EQ(written, "[General]\nlineEncoding=windows-1251\n");
#endif
  fs::remove(settings, ignored);
}

TEST_F(DigestpadFormTest, CopyAndSaveAreOfferedOnlyWhenThereIsAListToMakeAndSaveOnlyForAFile) {
  // Nothing to copy yet.
  EXPECT_FALSE(form->copyItem.IsEnabled());
  EXPECT_FALSE(form->saveItem.IsEnabled());
  // A line's digests are copied; a saved list names files, so they are not saved.
  probe::Click(form->computeButton);
  EXPECT_TRUE(form->copyItem.IsEnabled());
  EXPECT_FALSE(form->saveItem.IsEnabled());
  EXPECT_EQ(probe::ToolTip(form->saveItem),
            "Список дайджестов называет файлы: сохраняются только дайджесты файла, а не строки.");
  form->saveItem.Trigger();
  EXPECT_EQ(proposed_, "");
  EXPECT_TRUE(errors_.empty());
  form->copyItem.Trigger();
  EXPECT_EQ(Clipboard(), TaggedLines(std::string("\"") + kInitialText + "\"", kLineDigests));

  ChooseFile(Write(u8"data.bin", "abc"));
  EXPECT_TRUE(form->saveItem.IsEnabled());
  // The reason why a line's digests are not saved has gone with it.
  EXPECT_EQ(probe::ToolTip(form->saveItem).find("называет файлы"), std::string::npos);
  probe::Click(form->computeButton);
  EXPECT_FALSE(form->saveItem.IsEnabled());
}

TEST_F(DigestpadFormTest, DuringARunTheBoxesWaitTheCheckIsNeutralAndTheTitleNamesTheFile) {
  probe::Click(form->computeButton);
  probe::Type(form->checkEdit, kLineDigests[kSha256]);
  ASSERT_EQ(probe::MarkOf(form->sha256Edit), gui::Highlight::kMatch);
  const std::string path = Write(u8"большой", "");
  fs::resize_file(fs::path(std::u8string(path.begin(), path.end())), std::uint64_t{1} << 30);
  StartRun(std::make_unique<EndlessSource>(), path);

  EXPECT_EQ(Shown(), kNoDigests);
  for (auto& row : form->DisplayRows()) EXPECT_EQ(probe::MarkOf(row.box), gui::Highlight::kNone);
  EXPECT_EQ(probe::MarkOf(form->checkEdit), gui::Highlight::kNone);
  EXPECT_EQ(probe::ToolTip(form->checkEdit), "");
  EXPECT_EQ(Title(), "0 % — большой — Digestpad");
  EXPECT_FALSE(form->copyItem.IsEnabled());
  EXPECT_FALSE(form->saveItem.IsEnabled());
  EXPECT_FALSE(form->openItem.IsEnabled());
  EXPECT_TRUE(form->stopItem.IsEnabled());
  // A digest pasted meanwhile is looked for once the run has ended.
  probe::Type(form->checkEdit, kLineDigests[kSha1]);
  EXPECT_EQ(probe::MarkOf(form->checkEdit), gui::Highlight::kNone);

  probe::PressKey(*form->form, "Esc");  // Stop
  WaitForRun();
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_EQ(probe::MarkOf(form->sha1Edit), gui::Highlight::kMatch);
  EXPECT_EQ(probe::MarkOf(form->checkEdit), gui::Highlight::kMatch);
  EXPECT_EQ(Title(), "Digestpad");
  EXPECT_TRUE(form->copyItem.IsEnabled());
  EXPECT_FALSE(form->stopItem.IsEnabled());
}

TEST_F(DigestpadFormTest, KeyboardHabitsEnterOnButtonsAndTheShortcuts) {
  form->computeButton.SetFocus();
  probe::PressKey(*form->form, "Enter");
  EXPECT_EQ(Shown(), kLineDigests);
  form->fileButton.SetFocus();
  probe::PressKey(*form->form, "Enter");
  EXPECT_EQ(dialogs_, 1);
  form->fileButton.SetFocus();
  probe::PressKey(*form->form, "Space");
  EXPECT_EQ(dialogs_, 2);

  form->textEdit.SetFocus();
  probe::PressKey(*form->form, "Ctrl+O");
  EXPECT_EQ(dialogs_, 3);
  gui::SetClipboardText("");
  probe::PressKey(*form->form, "Ctrl+Shift+C");
  EXPECT_EQ(Clipboard(), TaggedLines(std::string("\"") + kInitialText + "\"", kLineDigests));
  const std::string path = Write(u8"data.bin", "abc");
  ChooseFile(path);
  saveAs_ = path + ".digests";
  probe::PressKey(*form->form, "Ctrl+S");
  EXPECT_EQ(proposed_, path + ".digests");
  EXPECT_TRUE(fs::exists(fs::path(std::u8string(saveAs_->begin(), saveAs_->end()))));
  probe::PressKey(*form->form, "Ctrl+L");
  EXPECT_EQ(form->listCheck, nullptr);  // the list dialog was cancelled

  // The captions stay as they are; the items carry the shortcuts.
  EXPECT_EQ(probe::Text(form->computeButton), "Расчет");
  EXPECT_EQ(probe::Text(form->fileButton), "Открыть и рассчитать файл...");
  const std::pair<const gui::Action*, const char*> kShortcuts[] = {
      {&form->openItem, "Ctrl+O"},
      {&form->copyItem, "Ctrl+Shift+C"},
      {&form->saveItem, "Ctrl+S"},
      {&form->listItem, "Ctrl+L"},
      {&form->stopItem, "Esc"}};
  for (const auto& [item, keys] : kShortcuts) EXPECT_EQ(probe::Shortcut(*item), keys);
}

TEST_F(DigestpadFormTest, AFileDroppedDuringARunAsksWhetherToStopTheRunAndHashIt) {
  const std::string line = Write(u8"line.txt", kLineBytes);
  StartRun(std::make_unique<EndlessSource>(), Write(u8"big", "x"));
  UseRealFiles();

  answer_ = false;
  probe::Drop(*form->form, {line});
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], "Идет расчет файла «big». Остановить его и рассчитать «line.txt»?");
  EXPECT_TRUE(form->Running());

  answer_ = true;
  probe::Drop(*form->form, {line});
  EXPECT_EQ(questions_.size(), 2u);
  WaitForRun();  // the stopped run
  WaitForRun();  // the dropped file's
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_EQ(Title(), "line.txt (43 байта) — Digestpad");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DigestpadFormTest, LongDigestsShowFromTheirStartWithTheWholeDigestInTheTooltip) {
  probe::Click(form->computeButton);
  for (auto& row : form->DisplayRows()) {
    EXPECT_EQ(probe::ToolTip(row.box), probe::Text(row.box));
    EXPECT_TRUE(probe::ShowsFromStart(row.box));
  }
  ChooseFile(Write(u8"data.bin", std::string(5000, 'z')));
  for (auto& row : form->DisplayRows()) {
    EXPECT_EQ(probe::ToolTip(row.box), probe::Text(row.box));
    EXPECT_TRUE(probe::ShowsFromStart(row.box));
  }
}

// The texts that a window shows: its title, its controls' texts and tooltips,
// its items, the list's titles and states.
void CollectTexts(const gui::MainWindow& window, const std::vector<gui::Control>& controls,
                  const std::vector<const gui::Action*>& items, std::vector<std::string>& texts) {
  texts.push_back(probe::Caption(window));
  for (const auto& item : probe::MenuItems(window)) texts.push_back(item);
  for (const gui::Control& control : controls) texts.push_back(probe::Text(control));
  for (const gui::Action* item : items) texts.push_back(probe::ToolTip(*item));
}

// No text of either window is English: what is left once the names of the
// digests, of the program and of the code pages are taken out has no Latin
// letter.
TEST_F(DigestpadFormTest, NoTextOfEitherWindowIsEnglish) {
  std::vector<std::string> texts;
  std::vector<gui::Control> controls = {form->lineLabel, form->computeButton, form->fileButton,
                                        form->checkLabel};
  const std::vector<const gui::Action*> items = {
      &form->openItem, &form->copyItem,     &form->saveItem,  &form->listItem,
      &form->stopItem, &form->cp1251Choice, &form->utf8Choice};
  for (auto& row : form->DisplayRows()) controls.push_back(row.label);
  for (const auto& item : probe::MenuItems(form->textEdit)) texts.push_back(item);

  // A run: its title, its button, the question of a drop.
  const std::string big = Write(u8"большой", "");
  fs::resize_file(fs::path(std::u8string(big.begin(), big.end())), std::uint64_t{1} << 30);
  StartRun(std::make_unique<EndlessSource>(), big);
  CollectTexts(*form->form, controls, items, texts);
  answer_ = false;
  probe::Drop(*form->form, {Write(u8"другой", "x")});
  form->StopClick();
  WaitForRun();
  // After a line, after a file, with a check that fails.
  probe::Click(form->computeButton);
  CollectTexts(*form->form, controls, items, texts);
  UseRealFiles();
  ChooseFile(Write(u8"данные", std::string(3000, 'x')));
  probe::Type(form->checkEdit, "MD4 (данные) = 00000000000000000000000000000000");
  texts.push_back(probe::ToolTip(form->checkEdit));
  CollectTexts(*form->form, controls, items, texts);

  // The list window with an entry in each state.
  fs::create_directories(dir_ / fs::path(u8"папка"));
  form->CheckList(Write(u8"список", "SHA256 (данные) = " + std::string(64, '0') + "\n" +
                                        "SHA256 (нет) = " + std::string(64, '0') + "\n" +
                                        "SHA256 (папка) = " + std::string(64, '0') + "\n" +
                                        "не строка\n"));
  ASSERT_NE(form->listCheck, nullptr);
  auto& list = **form->listCheck;
  probe::RunUntil([&] { return !list.Running(); });
  CollectTexts(*list.form, {list.summaryLabel, list.stopButton, list.copyButton},
               {&list.stopItem, &list.copyItem}, texts);
  for (const auto& title : probe::ColumnTitles(list.entriesView)) texts.push_back(title);
  for (int r = 0; r < list.entriesView.RowCount(); ++r) {
    texts.push_back(list.entriesView.Cell(r, 1));
  }
  texts.push_back(list.Report());
  for (const auto& question : questions_) texts.push_back(question);

  std::vector<std::string> allowed = {"Digestpad", "UTF-8", "Windows-1251"};
  for (const auto& algorithm : hashes::DisplayOrder()) allowed.emplace_back(algorithm.label);
  // The system's reasons follow the system's locale, which may be C here.
  allowed.push_back(std::make_error_code(std::errc::is_a_directory).message());
  std::sort(allowed.begin(), allowed.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (std::string text : texts) {
    const std::string original = text;
    if (!text.empty() && text.find_first_not_of("0123456789ABCDEF") == std::string::npos) {
      continue;  // a digest's tooltip
    }
    for (const std::string& word : allowed) {
      for (auto at = text.find(word); at != std::string::npos; at = text.find(word)) {
        text.erase(at, word.size());
      }
    }
    EXPECT_EQ(std::find_if(text.begin(), text.end(),
                           [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }),
              text.end())
        << original;
  }
}

}  // namespace
