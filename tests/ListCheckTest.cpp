// Digestpad's list window through the toolkit's handles alone (the null backend
// and Qt): every entry of a checksum list with its state as digestsum -c sees
// it, the summary, stop, the report; and the window's texts of numbers and causes.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RunProcess.h"
#include "apps/digestpad/ListCheckForm.h"
#include "apps/digestpad/Texts.h"
#include "gui/Probe.h"
#include "platform/ByteSource.h"
#include "road/DigestRoad.h"

namespace {

namespace fs = std::filesystem;
using digestpad::ListCheckForm;
namespace probe = gui::probe;

std::string Hex(const hashes::DigestAlgorithm& algorithm, const std::string& content) {
  auto hash = algorithm.create();
  hash.ref.Init();
  hash.ref.UpdateStr(content);
  hashes::Digest digest(algorithm.digestSize);
  hash.ref.Final(digest.data());
  return hashes::DigestToHex(digest);
}

const hashes::DigestAlgorithm& Named(std::string_view label) {
  for (const auto& algorithm : hashes::DisplayOrder()) {
    if (algorithm.label == label) return algorithm;
  }
  throw std::logic_error("no such digest");
}

class ListCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("list-check-test-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    gui::SetModalSeam({.openFile = {},
                       .error = [this](std::string_view text) { errors_.emplace_back(text); },
                       .saveFile = {},
                       .question = {}});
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
  // Runs the message loop until the list's check ends.
  void WaitForCheck() {
    bool ended = !list->Running();
    list->checkRunEnded = [&ended] { ended = true; };
    probe::RunUntil([&] { return ended; });
    list->checkRunEnded = nullptr;
  }
  std::vector<std::string> States() {
    std::vector<std::string> states;
    for (int i = 0; i < list->entriesView.RowCount(); ++i) {
      states.push_back(list->entriesView.Cell(i, 1));
    }
    return states;
  }
  std::string Summary() { return probe::Text(list->summaryLabel); }

  gui::MainWindow owner{"Digestpad", 100, 100};
  gui::OwnedForm<ListCheckForm> list = digestpad::NewListCheckForm(owner);
  fs::path dir_;
  std::vector<std::string> errors_;
};

// One list with each kind of entry; the window's verdicts are digestsum -c's.
TEST_F(ListCheckTest, EveryEntryGetsTheStateThatDigestsumGivesIt) {
  Write("good.txt", "good");
  Write("bad.txt", "bad");
  fs::create_directories(dir_ / "folder");
  std::string wrong = Hex(Named("SHA256"), "other");
  const std::string lines =
      "# comment\n"
      "SHA256 (good.txt) = " +
      Hex(Named("SHA256"), "good") + "\n" + Hex(Named("MD5"), "good") + "  good.txt\n" +
      Hex(Named("RipeMD128"), "good") + "  good.txt\n" +  // RIPEMD-128, by length
      "SHA256 (bad.txt) = " + wrong + "\n" + "MD4 (bad.txt) = " + Hex(Named("MD5"), "bad") +
      "\n" +  // the tag counts
      "SHA256 (missing.txt) = " + wrong + "\n" + "SHA256 (folder) = " + wrong + "\n" +
      "not a checksum line\n";
  const std::string path = Write("list.digests", lines);
  ASSERT_TRUE(list->Check(path));
  EXPECT_TRUE(probe::IsVisible(*list->form));
  EXPECT_EQ(list->entriesView.RowCount(), 7);
  WaitForCheck();
  EXPECT_TRUE(errors_.empty());

  const std::vector<std::string> expected = {
      "верно", "верно", "верно (RipeMD128)", "НЕ СОВПАДАЕТ", "НЕ СОВПАДАЕТ", "отсутствует",
      // A listed name must be a regular file, as for digestsum -c.
      "не читается: " + digestpad::ReasonText(platform::NotRegularFileError())};
  EXPECT_EQ(States(), expected);
  EXPECT_EQ(probe::RowMark(list->entriesView, 0), gui::Highlight::kMatch);
  EXPECT_EQ(probe::RowMark(list->entriesView, 3), gui::Highlight::kMismatch);
  EXPECT_EQ(probe::RowMark(list->entriesView, 5), gui::Highlight::kMismatch);
  EXPECT_EQ(Summary(),
            "3 верно, 2 не совпадают, 1 отсутствует, 1 не читается, 1 строка не разобрана");
  EXPECT_EQ(probe::Caption(*list->form), "list.digests — проверка списка — Digestpad");
  EXPECT_FALSE(probe::IsEnabled(list->stopButton));

  // digestsum -c over the same list, in its folder.
  const auto result = testing_process::Run(testing_process::Program("apps/digestsum/digestsum"),
                                           {"-c", "list.digests"}, "", dir_.string());
  EXPECT_EQ(result.out,
            "good.txt: OK\ngood.txt: OK\ngood.txt: OK (RipeMD128)\nbad.txt: FAILED\n"
            "bad.txt: FAILED\nmissing.txt: FAILED open or read\nfolder: FAILED open or read\n");

  list->copyItem.Trigger();
  std::string report = probe::ClipboardText();
  std::erase(report, '\r');
  EXPECT_EQ(report.substr(0, report.find('\n')), "good.txt — верно");
  EXPECT_NE(report.find("missing.txt — отсутствует\n"), std::string::npos);
  EXPECT_EQ(report.substr(report.rfind('\n', report.size() - 2) + 1), Summary() + "\n");
}

// Names are read beside the list, wherever the program runs; the list's name
// tells the algorithm of its untagged lines, as it does for digestsum.
TEST_F(ListCheckTest, NamesAreReadBesideTheListAndItsNameTellsTheAlgorithm) {
  fs::create_directories(dir_ / "sub");
  Write("sub/a.bin", "a");
  const std::string path = Write("sub/SHA1SUMS", Hex(Named("SHA1"), "a") + "  a.bin\n" +
                                                     Hex(Named("RipeMD160"), "a") + "  a.bin\n");
  ASSERT_TRUE(list->Check(path));
  WaitForCheck();
  EXPECT_EQ(States(), (std::vector<std::string>{"верно", "НЕ СОВПАДАЕТ"}));
  EXPECT_EQ(Summary(), "1 верно, 1 не совпадает");

  // Another list dropped on the window takes the place of the first.
  const std::string other = Write("sub/a.md5", Hex(Named("MD5"), "a") + "  a.bin\n");
  probe::Drop(*list->form, {other});
  WaitForCheck();
  EXPECT_EQ(States(), (std::vector<std::string>{"верно"}));
  EXPECT_EQ(probe::Caption(*list->form), "a.md5 — проверка списка — Digestpad");
}

// A list from `md5 -r`: its first line tells its form, and "HEX *c" names *c,
// as digestsum -c reads it. Before, it checked c, and said "верно".
TEST_F(ListCheckTest, TheFirstLineTellsTheFormOfTheList) {
  Write("a", "abc");
  Write("c", "c");
  Write("*c", "tampered");
  const std::string path =
      Write("list.md5", Hex(Named("MD5"), "abc") + " a\n" + Hex(Named("MD5"), "c") + " *c\n");
  ASSERT_TRUE(list->Check(path));
  WaitForCheck();
  EXPECT_EQ(States(), (std::vector<std::string>{"верно", "НЕ СОВПАДАЕТ"}));
}

TEST_F(ListCheckTest, AListThatCannotBeReadOrHoldsNoChecksumLineIsReported) {
  const std::string missing = (dir_ / "нет.sha256").string();
  EXPECT_FALSE(list->Check(missing));
  const std::string notes = Write("notes.txt", "hello\n# world\n");
  EXPECT_FALSE(list->Check(notes));
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[0], "Не удалось прочитать список «" + missing + "»: " +
                            std::make_error_code(std::errc::no_such_file_or_directory).message());
  EXPECT_EQ(errors_[1], "В «" + notes +
                            "» нет ни одной строки с дайджестом: это не список "
                            "дайджестов.");
  // A list of digests this family lacks, as rhash --bsd writes them, names them.
  const std::string crc = Write("a.bsd", "CRC32 (a.bin) = ed6f7a7a\n");
  const std::string two =
      Write("b.bsd", "CRC32 (a.bin) = ed6f7a7a\nED2K (a.bin) = " + std::string(32, 'e') +
                         "\nCRC32 (b.bin) = 00000000\n");
  EXPECT_FALSE(list->Check(crc));
  EXPECT_FALSE(list->Check(two));
  ASSERT_EQ(errors_.size(), 4u);
  EXPECT_EQ(errors_[2],
            "В «" + crc + "» нет ни одной строки с дайджестом: алгоритм CRC32 не поддерживается.");
  EXPECT_EQ(errors_[3], "В «" + two +
                            "» нет ни одной строки с дайджестом: алгоритмы CRC32, ED2K не "
                            "поддерживаются.");
  EXPECT_FALSE(probe::IsVisible(*list->form));
  EXPECT_FALSE(list->Running());
}

TEST_F(ListCheckTest, StopEndsTheCheckAndLeavesTheRestUnchecked) {
  // Sparse files of 4 GiB: seconds each, far longer than the test waits.
  for (const char* name : {"big1", "big2"})
    fs::resize_file(Write(name, ""), std::uint64_t{4} << 30);
  const std::string wrong = Hex(Named("SHA512"), "");
  const std::string path =
      Write("big.digests", "SHA512 (big1) = " + wrong + "\nSHA512 (big2) = " + wrong + "\n");
  ASSERT_TRUE(list->Check(path));
  EXPECT_EQ(States(), (std::vector<std::string>{"ожидает", "ожидает"}));
  EXPECT_TRUE(probe::IsEnabled(list->stopButton));
  EXPECT_EQ(probe::Caption(*list->form), "0 % — big.digests — проверка списка — Digestpad");
  probe::PressKey(*list->form, "Esc");  // Stop's shortcut
  WaitForCheck();
  EXPECT_EQ(States(), (std::vector<std::string>{"не проверен", "не проверен"}));
  EXPECT_EQ(Summary(), "Остановлено: проверено 0 из 2: 0 верно");
  EXPECT_FALSE(probe::IsEnabled(list->stopButton));
  EXPECT_EQ(probe::Text(list->stopButton), "Стоп");
}

// Far more entries than a block of the check holds: every one gets its state,
// in list order, as digestsum -c prints them over the same list.
TEST_F(ListCheckTest, ALongListGetsEveryStateAsDigestsumDoes) {
  const std::size_t count = 1125;
  std::string lines;
  std::vector<std::string> expected;
  std::string digestsumOut;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = "f" + std::to_string(i);
    const std::string content = std::to_string(i * 7919);
    if (i % 3 != 2) Write(name, content);  // every third one missing
    const std::string hex = Hex(Named("SHA256"), i % 3 == 1 ? "other" : content);
    lines += hex + "  " + name + "\n";
    const char* const states[] = {"верно", "НЕ СОВПАДАЕТ", "отсутствует"};
    const char* const words[] = {": OK\n", ": FAILED\n", ": FAILED open or read\n"};
    expected.push_back(states[i % 3]);
    digestsumOut += name + words[i % 3];
  }
  ASSERT_TRUE(list->Check(Write("SHA256SUMS", lines)));
  WaitForCheck();
  EXPECT_EQ(States(), expected);
  EXPECT_EQ(Summary(), "375 верно, 375 не совпадают, 375 отсутствуют");
  const auto result = testing_process::Run(testing_process::Program("apps/digestsum/digestsum"),
                                           {"-c", "SHA256SUMS"}, "", dir_.string());
  EXPECT_EQ(result.out, digestsumOut);
}

// A stop while a big file is checked: what was checked before keeps its state,
// the big file and everything after it stay unchecked (the check hands on a
// prefix of the list, as digestsum -c writes one).
TEST_F(ListCheckTest, AStopMidwayBeginsNothingMoreAndLeavesTheRestUnchecked) {
  fs::resize_file(Write("big", ""), std::uint64_t{4} << 30);  // seconds, sparse
  constexpr std::size_t kBefore = 10;
  const std::size_t after = 600;
  Write("small", "small");
  const std::string small = Hex(Named("SHA512"), "small") + "  small\n";
  std::string lines;
  for (std::size_t i = 0; i < kBefore; ++i) lines += small;
  lines += Hex(Named("SHA512"), "") + "  big\n";
  for (std::size_t i = 0; i < after; ++i) lines += small;
  ASSERT_TRUE(list->Check(Write("big.sha512", lines)));
  // The first progress comes with the first entry checked: stop there. The
  // entries come in list order: none past one that is still waiting.
  bool first = true;
  bool inOrder = false;
  list->checkProgressed = [&] {
    if (!std::exchange(first, false)) return;
    const std::vector<std::string> shown = States();
    const auto waiting = std::find(shown.begin(), shown.end(), "ожидает");
    inOrder = std::all_of(waiting, shown.end(), [](const auto& s) { return s == "ожидает"; });
    list->StopClick();
  };
  WaitForCheck();
  list->checkProgressed = nullptr;
  EXPECT_TRUE(inOrder);

  const std::vector<std::string> states = States();
  ASSERT_EQ(states.size(), kBefore + 1 + after);
  EXPECT_EQ(states[0], "верно");
  EXPECT_EQ(states[kBefore], "не проверен");
  std::size_t checked = 0;
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (i >= kBefore) {
      EXPECT_EQ(states[i], "не проверен") << i;
    } else if (states[i] != "не проверен") {
      EXPECT_EQ(states[i], "верно") << i;
      ++checked;
    }
  }
  EXPECT_EQ(Summary(), "Остановлено: проверено " + digestpad::GroupedNumber(checked) + " из " +
                           digestpad::GroupedNumber(states.size()) + ": " +
                           digestpad::GroupedNumber(checked) + " верно");
}

// A list that names a FIFO nobody writes, a folder and /dev/zero: before, the
// check waited in the FIFO's open for good, Esc and "Стоп" did nothing, and
// closing the windows left the process waiting for a writer. A listed name
// must be a regular file, and is opened without waiting.
TEST_F(ListCheckTest, AFifoAFolderAndADeviceInTheListFailAtOnce) {
  ASSERT_EQ(mkfifo((dir_ / "lonely").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder");
  const std::string zero = Hex(Named("SHA256"), "");
  ASSERT_TRUE(list->Check(Write(
      "with-fifo.sha256", zero + "  folder\n" + zero + "  /dev/zero\n" + zero + "  lonely\n")));
  WaitForCheck();
  const std::string refused =
      "не читается: " + digestpad::ReasonText(platform::NotRegularFileError());
  EXPECT_EQ(States(), (std::vector<std::string>{refused, refused, refused}));
}

// A big file without a line break, taken for a list: before, the window held
// all of it (4.2 GB for 3 GB). Now no line is kept past the longest a list can have.
TEST_F(ListCheckTest, AHugeFileWithoutLinesIsNoListAndTakesLittleMemory) {
  const std::string path = Write("disk.img", "");
  fs::resize_file(path, std::uint64_t{1} << 30);  // sparse; past the bound any size shows it
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  EXPECT_FALSE(list->Check(path));
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0],
            "В «" + path + "» нет ни одной строки с дайджестом: это не список дайджестов.");
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB";
}

TEST_F(ListCheckTest, TheListWindowClosesWithDigestpadsWindow) {
  Write("a", "a");
  ASSERT_TRUE(list->Check(Write("a.md5", Hex(Named("MD5"), "a") + "  a\n")));
  WaitForCheck();
  owner.Show();
  EXPECT_TRUE(probe::IsVisible(*list->form));
  probe::Close(owner);
  EXPECT_FALSE(probe::IsVisible(*list->form));
}

TEST(DigestpadTexts, PluralFormsSizesSpeedsAndReasons) {
  const std::pair<std::uint64_t, const char*> kBytes[] = {
      {0, "0 байт"},
      {1, "1 байт"},
      {2, "2 байта"},
      {4, "4 байта"},
      {5, "5 байт"},
      {11, "11 байт"},
      {12, "12 байт"},
      {14, "14 байт"},
      {21, "21 байт"},
      {22, "22 байта"},
      {111, "111 байт"},
      {1023, "1\u00A0023 байта"},
      {1024, "1,0 КБ"},
      {1536, "1,5 КБ"},
      {1048575, "1,0 МБ"},
      {std::uint64_t{4} << 30, "4,0 ГБ"},
      {std::uint64_t{3} << 40, "3,0 ТБ"},
  };
  for (const auto& [bytes, text] : kBytes) EXPECT_EQ(digestpad::SizeText(bytes), text) << bytes;
  EXPECT_EQ(digestpad::SpeedText(512), "512 байт/с");
  EXPECT_EQ(digestpad::SpeedText(1.25 * 1024 * 1024 * 1024), "1,3 ГБ/с");
  EXPECT_EQ(digestpad::GroupedNumber(9998), "9\u00A0998");
  EXPECT_EQ(digestpad::GroupedNumber(1048576), "1\u00A0048\u00A0576");
  EXPECT_EQ(digestpad::CountText(3, "строка", "строки", "строк"), "3 строки");
  EXPECT_EQ(digestpad::ReasonText(road::RoadError::kFileChanged), "файл изменился во время чтения");
  EXPECT_EQ(digestpad::ReasonText(road::RoadError::kStopped), "расчет остановлен");
  EXPECT_EQ(digestpad::ReasonText(road::RoadError::kWorkerFailed), "внутренняя ошибка расчета");
  EXPECT_EQ(digestpad::ReasonText(platform::NotRegularFileError()), "это не обычный файл");
  const auto io = std::make_error_code(std::errc::io_error);
  EXPECT_EQ(digestpad::ReasonText(io), io.message());  // the system's, in its locale
}

}  // namespace
