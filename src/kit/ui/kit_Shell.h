#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace kit_Shell {

// Opens a folder or file with the desktop's default handler. When the desktop says it could
// not, one line goes to the terminal and a box tells the user; false then.
bool OpenPath(const QString &path);

// Tests take the URL in place of the desktop, and answer whether it opened; `why` is what the
// desktop would have said.
using Opener = std::function<bool(const QUrl &url, QString *why)>;
// Returns the opener it replaces (empty: the desktop's own).
Opener setOpener(Opener opener);

} // namespace kit_Shell
