// The user's web browser, as the desktop starts it for an address, with word back when it could not.
#pragma once

#include <QUrl>
#include <functional>

class QObject;

// Asks the desktop to show `url` in the user's web browser. When the desktop could not, `failed` runs later
// from the event loop, unless `context` is gone by then.
void OpenInWebBrowser(const QUrl& url, QObject& context, std::function<void()> failed);
