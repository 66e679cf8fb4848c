// The program's start-up and message loop on Qt; see gui/MainWindow.h.
#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "gui/MainWindow.h"
#include "gui/qt/Peers.h"

namespace gui {

using qt::ToQString;

Application::Application(int& argc, char** argv, std::string_view name) {
  peer_ = std::make_unique<ApplicationPeer>(argc, argv);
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
  // Qt's own dialogs, buttons and edit menus in the windows' language, which
  // is Russian whatever the locale: one language per window. (A system
  // without Qt's translations shows Qt's English.)
  auto* translator = new QTranslator(&peer_->app);
  if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  }
}

Application::~Application() = default;

int Application::Run(MainWindow& window, std::function<void()> first) {
  qt::LoopClosed() = false;
  const auto closing = QObject::connect(&peer_->app, &QGuiApplication::lastWindowClosed,
                                        [] { qt::LoopClosed() = true; });
  window.Peer()->widget->show();
  if (first) QTimer::singleShot(0, &peer_->app, std::move(first));
  const int code = QApplication::exec();
  QObject::disconnect(closing);
  return code;
}

}  // namespace gui
