// Program entry: start-up in the order the editor relies on.
#include "about/QuickAbout.h"
#include "about/VerInfo.h"
#include "app/EndSignals.h"
#include "app/KorvexForm.h"
#include "platform/core/ExecutablePath.h"
#include "platform/forms/Application.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/QtDialogProvider.h"
#include "util/SysUtils.h"

#include <QApplication>
#include <csignal>
#include <iostream>
#include <optional>

namespace {

// --help and --version are answered on the terminal, with no display needed; nullopt: a window is wanted.
std::optional<int> AnswerWithoutWindow(int argc, const char* const* argv) {
  switch (CommandLineRequest(argc, argv)) {
  case TCommandLineRequest::Document:
    return std::nullopt;
  case TCommandLineRequest::Help:
    std::cout << CommandLineUsage();
    return 0;
  case TCommandLineRequest::Version:
    try {
      std::cout << VersionInfoText(GetVersionTitle(ExecutablePath())).toStdString() << '\n';
      return 0;
    } catch (const std::exception& error) {
      std::cerr << "korvex: " << error.what() << '\n';
      return 1;
    }
  }
  return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> status = AnswerWithoutWindow(argc, argv))
    return *status;
  // A file-size limit must fail a save with an error, not end the program with the user's text in it.
  std::signal(SIGXFSZ, SIG_IGN);
  ReadCompanyWebAddress();

  QApplication application(argc, argv);
  // The desktop groups the windows under the installed desktop entry and shows its icon for them: it matches
  // them by their class, which is the application's name, under X11 and by the entry's name under Wayland.
  QApplication::setOrganizationName("Maltrice");
  QApplication::setOrganizationDomain("maltrice.com");
  QApplication::setApplicationName(KORVEX_WINDOW_CLASS);
  QApplication::setDesktopFileName(KORVEX_APP_ID);
  SetApplicationTitle("RedEdavav");
  // The product picture: every window's icon, and the About box's picture.
  QApplication::setWindowIcon(IconFromSvg(":/images/korvex.svg", 32));
  // Taken after the application object has removed its own options from them.
  TKorvexForm korvexForm(std::make_unique<TQtDialogProvider>(), CommandLineArguments(argc, argv));
  TQtDialogProvider aboutDialogs;
  TAboutForm aboutForm(aboutDialogs, ExecutablePath(), &korvexForm);
  HookAboutBox(aboutForm, *korvexForm.MenuItem("About1"));
  const TEndSignals endSignals([&] { korvexForm.FlushRecovery(); });
  korvexForm.show();
  return application.exec();
}
