// The windows toolkit over Qt Widgets; see Toolkit.h.
#include "gui/Toolkit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <algorithm>
#include <limits>

#include "platform/Cp1251.h"
#include "platform/SecureWipe.h"

namespace gui {
namespace {

ModalSeam& Seam() {
  static ModalSeam seam;
  return seam;
}

// Windows-1251 bytes to Qt's Unicode, one character per byte. Every character of
// the code page lies in the Basic Multilingual Plane, so one UTF-16 unit each.
QString ToQString(std::string_view bytes, char32_t (*character)(unsigned char)) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char byte : bytes) {
    text.append(QChar(static_cast<char16_t>(character(static_cast<unsigned char>(byte)))));
  }
  return text;
}

char32_t CodePageCharacter(unsigned char byte) {
  const char32_t c = platform::Cp1251ToUnicode(byte);
  return c == 0 && byte != 0 ? U'\uFFFD' : c;
}

QString CodePageToQString(std::string_view bytes) {
  return ToQString(bytes, CodePageCharacter);
}

QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Whether the user's file sets `key`, in the general section, with a value that
// is not in quotes and holds a semicolon: the settings format takes the rest of
// the line from the semicolon on as a comment, so the value read is cut short.
bool CutByComment(const QByteArray& file, const QString& key) {
  bool general = true;  // the lines before any section belong to the general one
  for (const QByteArray& rawLine : file.split('\n')) {
    const QByteArray line = rawLine.trimmed();
    if (line.startsWith('[')) {
      general = line == "[General]";
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    if (!general || equals < 0) continue;
    if (QString::fromUtf8(line.left(equals).trimmed()) != key) continue;
    const QByteArray value = line.mid(equals + 1).trimmed();
    if (!value.startsWith('"') && value.contains(';')) return true;
  }
  return false;
}

// Up to the first zero byte: what a box shows of a zero-terminated string.
std::string_view UpToZero(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

// Qt's name filters from a Windows filter string. Windows matches "*.*" against
// every name, with a dot or without; Qt's "*.*" would skip names like
// "Makefile", so it becomes "*".
QStringList NameFilters(const std::string& filter) {
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      pattern = pattern.trimmed();
      if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    }
    filters.append(parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')'));
  }
  return filters;
}

class SelfSizingLabel final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void changeEvent(QEvent* event) override {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) adjustSize();
  }
};

}  // namespace

char32_t VisibleCharacter(unsigned char byte) {
  if (byte < 0x20) return U'\u2400' + byte;
  switch (byte) {
    case 0x7F:
      return U'\u2421';
    case 0x98:
      return U'\uFFFD';
    case 0xAD:
      return U'\u2010';
    default:
      return platform::Cp1251ToUnicode(byte);
  }
}

// --- Application ---

Application::Application(int& argc, char** argv, std::string_view name) {
  app_ = std::make_unique<QApplication>(argc, argv);
  const QString program = ToQString(name);
  QCoreApplication::setOrganizationName(program);
  QCoreApplication::setApplicationName(program);
  // The windows were laid out for Tahoma. Where it is missing, fontconfig's
  // usual stand-in, DejaVu Sans, is about a seventh wider and pushes texts at the
  // right edge out of the window. Even Tahoma's own widths end "RipeMD128" on
  // its box's border (55 of the 56 pixels before it); Liberation Sans Narrow
  // leaves a gap of 8, and the others, wider, are for systems without it.
  QFont::insertSubstitutions(
      QStringLiteral("Tahoma"),
      {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed"),
       QStringLiteral("Liberation Sans"), QStringLiteral("FreeSans")});
  // Qt's own dialogs and buttons in the window's language, where the user reads it.
  if (QLocale().language() == QLocale::Russian) {
    auto* translator = new QTranslator(app_.get());
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(translator);
    }
  }
}

Application::~Application() = default;

int Application::Run(MainWindow& window, std::function<void()> first) {
  window.Widget()->show();
  if (first) QTimer::singleShot(0, app_.get(), std::move(first));
  return QApplication::exec();
}

// --- Controls ---

void Control::SetPosition(int left, int top) {
  widget_->move(left, top);
}

void Control::SetWidth(int width) {
  widget_->resize(width, widget_->height());
}

void Control::SetFont(std::string_view face, int pixelHeight) {
  QFont font(ToQString(face));
  font.setPixelSize(pixelHeight);
  widget_->setFont(font);
}

void SetTabOrder(std::initializer_list<Control> controls) {
  const Control* previous = nullptr;
  for (const Control& control : controls) {
    if (previous != nullptr) QWidget::setTabOrder(previous->Widget(), control.Widget());
    previous = &control;
  }
}

void Control::SetEnabled(bool enabled) {
  widget_->setEnabled(enabled);
}

void Control::SetFocus() {
  widget_->setFocus(Qt::OtherFocusReason);
}

void Action::SetChecked(bool checked) {
  action_->setCheckable(true);
  action_->setChecked(checked);
}

bool Action::IsChecked() const {
  return action_->isChecked();
}

void Action::Trigger() {
  action_->trigger();
}

Label::Label(QLabel* label) : Control(label) {}

QLabel* Label::Widget() const {
  return static_cast<QLabel*>(Control::Widget());
}

EditBox::EditBox(QLineEdit* edit) : Control(edit) {}

QLineEdit* EditBox::Widget() const {
  return static_cast<QLineEdit*>(Control::Widget());
}

std::optional<std::string> EditBox::Text() const {
  // The UTF-8 copy may hold a pass phrase: wiped before it is freed.
  QByteArray utf8 = Widget()->text().toUtf8();
  auto bytes = platform::Utf8ToCp1251(std::string_view(utf8.constData(), utf8.size()));
  platform::SecureWipe(utf8.data(), static_cast<std::size_t>(utf8.size()));
  return bytes;
}

bool EditBox::Text(platform::SecretBytes& out) const {
  QByteArray utf8 = Widget()->text().toUtf8();
  const bool converted =
      platform::Utf8ToCp1251(std::string_view(utf8.constData(), utf8.size()), out);
  platform::SecureWipe(utf8.data(), static_cast<std::size_t>(utf8.size()));
  return converted;
}

void EditBox::SetText(std::string_view text) {
  Widget()->setText(ToQString(text));
  Widget()->setCursorPosition(0);
}

void EditBox::SetCodePageText(std::string_view text) {
  Widget()->setText(CodePageToQString(UpToZero(text)));
  Widget()->setCursorPosition(0);
}

void EditBox::ShowBytes(std::string_view bytes) {
  Widget()->setText(ToQString(bytes, VisibleCharacter));
  Widget()->setCursorPosition(0);
}

std::string EditBox::Utf8Text() const {
  QByteArray utf8 = Widget()->text().toUtf8();
  std::string text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  platform::SecureWipe(utf8.data(), static_cast<std::size_t>(utf8.size()));
  return text;
}

void EditBox::SetToolTip(std::string_view text) {
  Widget()->setToolTip(ToQString(text));
}

void EditBox::SetBackground(SystemColour colour) {
  switch (colour) {
    case SystemColour::kWindowBackground: {
      QPalette palette = Widget()->palette();
      palette.setBrush(QPalette::Base, QGuiApplication::palette().brush(QPalette::Base));
      Widget()->setPalette(palette);
      break;
    }
  }
}

void EditBox::SetHighlight(Highlight highlight) {
  QPalette palette = Widget()->palette();
  const QPalette& system = QGuiApplication::palette();
  switch (highlight) {
    case Highlight::kNone:
      palette.setBrush(QPalette::Base, system.brush(QPalette::Base));
      palette.setBrush(QPalette::Text, system.brush(QPalette::Text));
      break;
    case Highlight::kMatch:
      palette.setColor(QPalette::Base, QColor(0xC6, 0xEF, 0xCE));
      palette.setColor(QPalette::Text, Qt::black);
      break;
    case Highlight::kMismatch:
      palette.setColor(QPalette::Base, QColor(0xFF, 0xC7, 0xCE));
      palette.setColor(QPalette::Text, Qt::black);
      break;
  }
  Widget()->setPalette(palette);
}

void EditBox::SetReadOnly(bool readOnly) {
  Widget()->setReadOnly(readOnly);
}

void EditBox::OnTextChanged(std::function<void()> handler) {
  QObject::connect(Widget(), &QLineEdit::textChanged, Widget(),
                   [handler = std::move(handler)] { handler(); });
}

void EditBox::OnEnter(std::function<void()> handler) {
  QObject::connect(Widget(), &QLineEdit::returnPressed, Widget(),
                   [handler = std::move(handler)] { handler(); });
}

Action EditBox::AddContextAction(std::string_view text, std::function<void()> handler) {
  QLineEdit* edit = Widget();
  auto* action = new QAction(ToQString(text), edit);
  QObject::connect(action, &QAction::triggered, action,
                   [handler = std::move(handler)] { handler(); });
  if (edit->contextMenuPolicy() != Qt::CustomContextMenu) {
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(edit, &QWidget::customContextMenuRequested, edit, [edit](QPoint at) {
      QMenu* menu = edit->createStandardContextMenu();
      menu->addSeparator();
      menu->addActions(edit->actions());
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(edit->mapToGlobal(at));
    });
  }
  edit->addAction(action);
  return Action(action);
}

SettingStatus EditBox::SetTextFromSetting(std::string_view key) {
  const QSettings settings;
  // QSettings reads a file that it cannot open as an empty one, and may even
  // answer from what it read of the file before: the file is checked here.
  const QFileInfo info(settings.fileName());
  // A link to nowhere is a file that cannot be read, not a missing one.
  if (!info.exists() && !info.isSymLink()) return SettingStatus::kNoFile;
  QFile file(settings.fileName());
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) return SettingStatus::kUnreadable;
  // QSettings parses the lines of a section only when a key is first asked
  // for: status() tells of their errors after that.
  const QString name = ToQString(key);
  const bool present = settings.contains(name);
  switch (settings.status()) {
    case QSettings::NoError:
      break;
    case QSettings::AccessError:
      return SettingStatus::kUnreadable;
    case QSettings::FormatError:
      return SettingStatus::kUnparsable;
  }
  if (!present) return SettingStatus::kAbsent;
  // The file holds the phrase in the clear; this copy is wiped before it is freed.
  QByteArray content = file.readAll();
  const bool cut = CutByComment(content, name);
  platform::SecureWipe(content.data(), static_cast<std::size_t>(content.size()));
  const QVariant value = settings.value(name);
  if (cut || value.typeId() != QMetaType::QString) return SettingStatus::kNotOneText;
  Widget()->setText(value.toString());
  Widget()->setCursorPosition(0);
  return SettingStatus::kFound;
}

Button::Button(QPushButton* button) : Control(button) {}

QPushButton* Button::Widget() const {
  return static_cast<QPushButton*>(Control::Widget());
}

void Button::SetText(std::string_view text) {
  Widget()->setText(ToQString(text));
}

void Button::OnClick(std::function<void()> handler) {
  QObject::connect(Widget(), &QPushButton::clicked, Widget(),
                   [handler = std::move(handler)] { handler(); });
}

// --- Main window ---

namespace {

// The local files that a drag carries, in the file system's encoding; nothing
// when it carries anything else.
std::optional<std::vector<std::string>> DroppedFiles(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  std::vector<std::string> paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return std::nullopt;
    paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  return paths;
}

// Takes the drags of local files from the window and its controls (an edit box
// would otherwise insert the files' addresses as text) to a handler, while the
// window takes drops.
class FileDropFilter final : public QObject {
 public:
  using Handler = std::function<void(const std::vector<std::string>&)>;
  FileDropFilter(QObject* parent, const bool& enabled, Handler handler)
      : QObject(parent), enabled_(enabled), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!DroppedFiles(drag->mimeData())) return false;
        if (enabled_) {
          drag->acceptProposedAction();
        } else {
          drag->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const auto paths = DroppedFiles(drop->mimeData());
        if (!paths) return false;
        if (!enabled_) {
          drop->ignore();
          return true;
        }
        drop->acceptProposedAction();
        handler_(*paths);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  const bool& enabled_;
  Handler handler_;
};

}  // namespace

void MainWindow::OnFilesDropped(
    std::function<void(const std::vector<std::string>& paths)> handler) {
  auto* filter = new FileDropFilter(widget_.get(), dropsEnabled_, std::move(handler));
  widget_->setAcceptDrops(true);
  widget_->installEventFilter(filter);
  for (QWidget* child : widget_->findChildren<QWidget*>()) child->installEventFilter(filter);
}

MainWindow::MainWindow(std::string_view caption, int width, int height)
    : widget_(std::make_unique<QWidget>(nullptr, Qt::Window)) {
  widget_->setWindowTitle(ToQString(caption));
  widget_->resize(width, height);
}

MainWindow::~MainWindow() {
  // Controls first: no click can reach a record that is being released.
  widget_.reset();
  while (!objects_.empty()) objects_.pop_back();
}

Label MainWindow::AddLabel(std::string_view text) {
  auto* label = new SelfSizingLabel(ToQString(text), widget_.get());
  label->setTextFormat(Qt::PlainText);
  label->adjustSize();
  return Label(label);
}

EditBox MainWindow::AddEditBox(Echo echo) {
  auto* edit = new QLineEdit(widget_.get());
  edit->resize(100, 22);
  // Qt cuts a line edit's text at 32767 characters unless told otherwise; the
  // boxes take texts of any length.
  edit->setMaxLength(std::numeric_limits<int>::max());
  if (echo == Echo::kMasked) edit->setEchoMode(QLineEdit::Password);
  return EditBox(edit);
}

Button MainWindow::AddButton(std::string_view caption) {
  auto* button = new QPushButton(ToQString(caption), widget_.get());
  button->resize(64, 22);
  return Button(button);
}

void MainWindow::SetFileDropsEnabled(bool enabled) {
  dropsEnabled_ = enabled;
}

Action MainWindow::AddContextAction(std::string_view text, std::function<void()> handler) {
  auto* action = new QAction(ToQString(text), widget_.get());
  QObject::connect(action, &QAction::triggered, action,
                   [handler = std::move(handler)] { handler(); });
  widget_->setContextMenuPolicy(Qt::ActionsContextMenu);
  widget_->addAction(action);
  return Action(action);
}

void MainWindow::SetCaption(std::string_view caption) {
  widget_->setWindowTitle(ToQString(caption));
}

void MainWindow::SetIcon(std::string_view name) {
  const QString icon = ToQString(name);
  widget_->setWindowIcon(QIcon::fromTheme(icon, QIcon(":/icons/" + icon + ".svg")));
}

void MainWindow::RemoveMaximiseButton() {
  widget_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint);
}

void MainWindow::CentreOnScreen() {
  const QScreen* screen = widget_->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect area = widget_->rect();
  area.moveCenter(screen->availableGeometry().center());
  widget_->move(area.topLeft());
}

void MainWindow::LockSize() {
  widget_->setFixedSize(widget_->size());
  RemoveMaximiseButton();
}

// --- Dialogs ---

void OpenFileDialog::SetFilter(std::string_view filter) {
  filter_ = filter;
}

std::optional<std::string> OpenFileDialog::Run() {
  if (Seam().openFile) return Seam().openFile(*this);
  QFileDialog dialog(owner_ != nullptr ? owner_->Widget() : nullptr);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(NameFilters(filter_));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

std::unique_ptr<OpenFileDialog> NewOpenFileDialog() {
  return std::make_unique<OpenFileDialog>();
}

std::optional<std::string> SaveFileDialog::Run(const std::string& proposed) {
  if (Seam().saveFile) return Seam().saveFile(proposed);
  QFileDialog dialog(owner_ != nullptr ? owner_->Widget() : nullptr);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(proposed)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

std::unique_ptr<SaveFileDialog> NewSaveFileDialog() {
  return std::make_unique<SaveFileDialog>();
}

void ShowError(MainWindow& owner, std::string_view text) {
  if (Seam().error) {
    Seam().error(text);
    return;
  }
  QMessageBox::critical(owner.Widget(), owner.Widget()->windowTitle(), ToQString(text));
}

std::string SettingsFileName() {
  return QSettings().fileName().toStdString();
}

std::string FileNameText(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path)).toStdString();
}

void SetModalSeam(ModalSeam seam) {
  Seam() = std::move(seam);
}

void SetClipboardText(std::string_view text) {
  QGuiApplication::clipboard()->setText(ToQString(text));
}

std::optional<std::string> ReadSetting(std::string_view key) {
  const QSettings settings;
  const QVariant value = settings.value(ToQString(key));
  if (!value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

void WriteSetting(std::string_view key, std::string_view value) {
  QSettings settings;
  settings.setValue(ToQString(key), ToQString(value));
}

std::string DataSizeText(std::uint64_t bytes) {
  const auto size =
      static_cast<qint64>(std::min<std::uint64_t>(bytes, std::numeric_limits<qint64>::max()));
  return QLocale().formattedDataSize(size, 1, QLocale::DataSizeTraditionalFormat).toStdString();
}

}  // namespace gui
