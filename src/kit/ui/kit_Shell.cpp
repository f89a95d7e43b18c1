#include "kit_Shell.h"

#include "kit_Dialogs.h"
#include "kit_Paths.h"
#include "kit_Platform.h"

#include <cstdio>
#include <utility>

namespace kit_Shell {

namespace {

Opener &opener()
{
    static Opener o;
    return o;
}

// Long enough for the desktop's opener to find no handler, short enough that a file manager
// that runs inside it does not keep the window waiting.
constexpr int kVerdictMs = 1500;

} // namespace

Opener setOpener(Opener o)
{
    return std::exchange(opener(), std::move(o));
}

// A URL built from the path, never a command line: no character of the path is interpreted.
bool OpenPath(const QString &path)
{
    // A relative path would give a relative URL, which no file manager opens.
    const QString absolute =
        kit::absolutePath(path, kit_Platform::currentFolder(), kit::nativePathStyle);
    // Nothing to open: nothing happens, as the desktop does with an empty address.
    if (absolute.isEmpty())
        return false;
    const QUrl url = QUrl::fromLocalFile(absolute);
    QString why;
    bool opened = false;
    if (opener()) {
        opened = opener()(url, &why);
    } else {
        QByteArray said;
        opened = kit_Platform::openWithDesktop(url.toEncoded(), kVerdictMs, &said) !=
                 kit_Platform::Opening::Failed;
        // Its last line says why; the lines before it are the steps it tried.
        const QList<QByteArray> lines = said.trimmed().split('\n');
        why = QString::fromLocal8Bit(lines.last().trimmed());
    }
    if (opened)
        return true;
    std::fprintf(stderr, "rangeur : impossible d'ouvrir %s : %s\n", qPrintable(absolute),
                 qPrintable(why));
    kit_Dialogs::ShowWarning(
        QStringLiteral("Impossible d'ouvrir le dossier :\r\n\r\n%1\r\n\r\n(%2)")
            .arg(absolute, why.isEmpty() ? QStringLiteral("aucun gestionnaire de fichiers") : why));
    return false;
}

} // namespace kit_Shell
