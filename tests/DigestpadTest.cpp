// Digestpad's window, offscreen: its layout, the compute and file clicks, and
// what it does with files that cannot be opened or read.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "WindowChecks.h"
#include "apps/digestpad/DigestForm.h"
#include "platform/Cp1251.h"

namespace {

namespace fs = std::filesystem;
using digestpad::DigestForm;
using gui::Button;
using gui::EditBox;
using gui::Label;

const char kInitialText[] = "Тестовая строка для расчета различных хешей";

// The output boxes in display order.
EditBox DigestForm::*const kBoxes[] = {
    &DigestForm::havalEdit,     &DigestForm::md4Edit,       &DigestForm::md5Edit,
    &DigestForm::ripemd128Edit, &DigestForm::ripemd160Edit, &DigestForm::sha1Edit,
    &DigestForm::sha256Edit,    &DigestForm::sha384Edit,    &DigestForm::sha512Edit,
    &DigestForm::tigerEdit,
};
static_assert(std::size(kBoxes) == hashes::kFamilySize);

// Digests of the initial line's 43 Windows-1251 bytes and of the empty message,
// in display order, as PHP 8.2's hash() gives them (haval256,5, md4, md5,
// ripemd128, ripemd160, sha1, sha256, sha384, sha512, tiger192,3).
const std::vector<std::string> kLineDigests = {
    "F38B621D6F67FC0E80F032D5C7B678A02D2B934D5BA395BACBB426FFB8DA2873",
    "E745CDB704DEA70F3E93D2DB9FDF88D8",
    "81DC0BBF77503FC9616BEDAB701FF8E0",
    "0E9EBF9327A8662234D7780B6FD7238B",
    "F0EC51280FCC70C59E02716E13E8FD9931F233DF",
    "E719950066C67BE34CBF1F8EBBFD1F6C81B1612B",
    "5BD7F664EBFD6669F006B849AC3E5428B5C1652B03B7F79CC081341D8725853E",
    "836CB02EA2DD84A5CA1260065A26E18B5285232B019DBAA7CBDE20026B41DCEB39E92E037DC6B39BDDDE97F5B830A"
    "CD3",
    "0AD062299F877F1971CF45DB087D9952D56C53F4566A28447FEBC206830BE792103C1C5AC97E998C8BD656AD4FD28"
    "EE10C880A245EAE735FE5AB13FC1DEBABEE",
    "73DD2EEBFED7AB3C7A86C8FFD619683156CF174EE1B33B1E",
};
const std::vector<std::string> kEmptyDigests = {
    "BE417BB4DD5CFB76C7126F4F8EEB1553A449039307B1A3CD451DBFDC0FBBE330",
    "31D6CFE0D16AE931B73C59D7E0C089C0",
    "D41D8CD98F00B204E9800998ECF8427E",
    "CDF26213A150DC3ECB610F18F6B38B46",
    "9C1185A5C5E9FC54612808977EE8F548B2258D31",
    "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709",
    "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855",
    "38B060A751AC96384CD9327EB1B1E36A21FDB71114BE07434C0CC7BF63F6E1DA274EDEBFE76F65FBD51AD2F14898B"
    "95B",
    "CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE47D0D13C5D85F2B0FF8318D2877EE"
    "C2F63B931BD47417A81A538327AF927DA3E",
    "3293AC630C13F0245F92BBB1766E16167A4E58492DDE73F3",
};

// Counts the reads of the file click, over the real file.
class CountingSource final : public platform::ByteSource {
 public:
  CountingSource(std::unique_ptr<platform::ByteSource> inner, int& reads)
      : inner_(std::move(inner)), reads_(reads) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) override {
    ++reads_;
    EXPECT_EQ(size, 4096u);
    return inner_->Read(buffer, size, error);
  }
  void Close(std::error_code& error) override { inner_->Close(error); }

 private:
  std::unique_ptr<platform::ByteSource> inner_;
  int& reads_;
};

class DigestpadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form->form->Widget()->show();
    dir_ = fs::temp_directory_path() / ("digestpad-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    gui::SetModalSeam({.openFile =
                           [this](const gui::OpenFileDialog& dialog) {
                             EXPECT_EQ(dialog.Filter(), "Any file|*.*");
                             ++dialogs_;
                             return chosen_;
                           },
                       .error = [this](std::string_view text) { errors_.emplace_back(text); }});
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
    for (auto box : kBoxes) texts.push_back(((*form).*box).Widget()->text().toStdString());
    return texts;
  }
  void Click(Button DigestForm::*button) {
    QTest::mouseClick(((*form).*button).Widget(), Qt::LeftButton);
  }
  void ChooseFile(const std::optional<std::string>& path) {
    chosen_ = path;
    Click(&DigestForm::fileButton);
  }
  bool AllBurnt() {
    return !form->haval->initialized && !form->md4->initialized && !form->md5->initialized &&
           !form->ripemd128->initialized && !form->ripemd160->initialized &&
           !form->sha1->initialized && !form->sha256->initialized && !form->sha384->initialized &&
           !form->sha512->initialized && !form->tiger->initialized;
  }

  gui::OwnedForm<DigestForm> form = digestpad::NewDigestForm();
  fs::path dir_;
  std::optional<std::string> chosen_;
  int dialogs_ = 0;
  std::vector<std::string> errors_;
};

TEST_F(DigestpadTest, StartsWithTheTestLineAndTenEmptyBoxes) {
  EXPECT_EQ(form->form->Widget()->windowTitle(), "Digestpad");
  EXPECT_EQ(form->textEdit.Widget()->text(), QString::fromUtf8(kInitialText));
  EXPECT_EQ(Shown(), std::vector<std::string>(10));
  EXPECT_TRUE(AllBurnt());
}

TEST_F(DigestpadTest, WindowIsCentredOfFixedSizeWithoutMaximiseButton) {
  testing_windows::ExpectCentredOfFixedSizeWithoutMaximiseButton(*form->form->Widget(),
                                                                 QSize(495, 320));
}

// The layout as the window's description gives it, in creation order.
const testing_windows::Placed<DigestForm> kLayout[] = {
    {&DigestForm::md4Label, "MD4", 8, 40, 0},
    {&DigestForm::sha384Label, "SHA384", 8, 184, 0},
    {&DigestForm::sha512Label, "SHA512", 8, 208, 0},
    {&DigestForm::md5Label, "MD5", 8, 64, 0},
    {&DigestForm::ripemd160Label, "RipeMD160", 8, 112, 0},
    {&DigestForm::sha1Label, "SHA1", 8, 136, 0},
    {&DigestForm::havalLabel, "HAVAL", 8, 16, 0},
    {&DigestForm::tigerLabel, "TIGER", 8, 232, 0},
    {&DigestForm::ripemd128Label, "RipeMD128", 8, 88, 0},
    {&DigestForm::sha256Label, "SHA256", 8, 160, 0},
    {&DigestForm::lineLabel, "Строка", 8, 264, 0},
    {&DigestForm::sha384Edit, "", 64, 176, 425},
    {&DigestForm::havalEdit, "", 64, 8, 425},
    {&DigestForm::textEdit, kInitialText, 63, 256, 354},
    {&DigestForm::tigerEdit, "", 64, 224, 425},
    {&DigestForm::sha256Edit, "", 64, 152, 425},
    {&DigestForm::sha1Edit, "", 64, 128, 425},
    {&DigestForm::ripemd160Edit, "", 64, 104, 425},
    {&DigestForm::ripemd128Edit, "", 64, 80, 425},
    {&DigestForm::md5Edit, "", 64, 56, 425},
    {&DigestForm::md4Edit, "", 64, 32, 425},
    {&DigestForm::sha512Edit, "", 64, 200, 425},
    {&DigestForm::fileButton, "Открыть и рассчитать файл...", 63, 288, 354},
    {&DigestForm::computeButton, "Расчет", 424, 256, 64},
};

TEST_F(DigestpadTest, ControlsStandWhereTheLayoutSays) {
  testing_windows::ExpectLayout<DigestForm>(*form->form->Widget(), *form, kLayout);
  for (auto box : kBoxes) EXPECT_EQ(((*form).*box).Widget()->echoMode(), QLineEdit::Normal);
}

TEST_F(DigestpadTest, ComputeShowsTheDigestsOfTheLinesWindows1251Bytes) {
  Click(&DigestForm::computeButton);
  const auto shown = Shown();
  EXPECT_EQ(shown, kLineDigests);
  const std::size_t lengths[] = {64, 32, 32, 32, 40, 40, 64, 96, 128, 48};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].size(), lengths[i]);
    EXPECT_EQ(shown[i].find_first_not_of("0123456789ABCDEF"), std::string::npos);
  }
  EXPECT_TRUE(AllBurnt());

  // Again, over text typed into an output box: the same ten texts.
  form->md5Edit.Widget()->setText("typed");
  Click(&DigestForm::computeButton);
  EXPECT_EQ(Shown(), kLineDigests);

  form->textEdit.Widget()->clear();
  Click(&DigestForm::computeButton);
  EXPECT_EQ(Shown(), kEmptyDigests);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DigestpadTest, ALineOutsideWindows1251IsReportedAndChangesNothing) {
  Click(&DigestForm::computeButton);
  form->textEdit.Widget()->setText(QString::fromUtf8("строка 中"));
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

TEST_F(DigestpadTest, FilesAreReadInBlocksOf4096Bytes) {
  int reads = 0;
  auto open = form->openFile;
  form->openFile = [&](const std::string& path, std::error_code& error) {
    auto inner = open(path, error);
    return inner ? std::make_unique<CountingSource>(std::move(inner), reads) : nullptr;
  };
  std::mt19937 rng(3);
  for (const auto& [size, rounds] : {std::pair{0, 1}, {4096, 2}, {4097, 3}, {100000, 26}}) {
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

TEST_F(DigestpadTest, AReadFailureIsReportedShowsNoDigestAndTheWindowLivesOn) {
  Click(&DigestForm::computeButton);
  ChooseFile(dir_.string());  // opens, but reading a folder fails
  EXPECT_EQ(Shown(), kLineDigests);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Не удалось прочитать файл «" + dir_.string() +
                            "»: " + std::make_error_code(std::errc::is_a_directory).message());
  EXPECT_TRUE(AllBurnt());
  form->textEdit.Widget()->clear();
  Click(&DigestForm::computeButton);
  EXPECT_EQ(Shown(), kEmptyDigests);
}

TEST_F(DigestpadTest, ADroppedFileIsHashedLikeAChosenOne) {
  const std::string path = Write("dropped.txt", platform::Utf8ToCp1251(kInitialText).value());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  QWidget* target = form->sha1Edit.Widget();  // an edit box would take it as text otherwise
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  EXPECT_EQ(Shown(), kLineDigests);
  EXPECT_EQ(dialogs_, 0);
}

TEST_F(DigestpadTest, OutputBoxesCanBeSelectedAndCopied) {
  Click(&DigestForm::computeButton);
  QLineEdit* box = form->sha256Edit.Widget();
  box->selectAll();
  box->copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), kLineDigests[6]);
}

}  // namespace
