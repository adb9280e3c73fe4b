#include "platform/forms/WebBrowser.h"

#include <QDesktopServices>
#include <QMetaObject>
#include <QProcess>

void OpenInWebBrowser(const QUrl& url, QObject& context, std::function<void()> failed) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  // The desktop's opener says by its exit status whether anything showed the address; starting it is not
  // enough to know. It may wait for the browser it started, so its process object lives until it ends, past
  // the window too, and closing the editor never ends a browser.
  auto* opener = new QProcess;
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  QObject::connect(opener, &QProcess::finished, &context, [failed](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0)
      failed();
  });
  QObject::connect(opener, &QProcess::errorOccurred, &context, [failed](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart)
      failed();
  });
  QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
  QObject::connect(opener, &QProcess::errorOccurred, opener, [opener](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart)
      opener->deleteLater();
  });
  opener->start("xdg-open", {url.toString(QUrl::FullyEncoded)});
#else
  if (!QDesktopServices::openUrl(url))
    QMetaObject::invokeMethod(&context, std::move(failed), Qt::QueuedConnection);
#endif
}
