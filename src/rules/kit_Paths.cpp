/*
 * Path rules worked on text alone, for the Posix and Windows styles: telling a separator,
 * splitting a path at its last separator, making a path absolute, finding the application folder
 * and trimming one trailing separator. createFolderChain combines the trimming with folderPart to
 * climb to the first level that exists, then makes each missing level on the way back down,
 * touching the disk only through the FolderSystem callbacks.
 */
#include "kit_Paths.h"

#include "kit_PathBytes.h"

namespace kit {

bool isUsablePath(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(0)) || path.contains(QChar::ReplacementCharacter))
        return false;
    // A surrogate is whole, or keeps a byte of a name that is not UTF-8 (kit::pathFromBytes).
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        // A high surrogate followed by a low one is a whole pair and is stepped over; a lone
        // surrogate passes only inside U+DC80 to U+DCFF.
        if (c.isHighSurrogate() && i + 1 < path.size() && path[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate() && !isKeptByte(c))
            return false;
    }
    return true;
}

bool isDotName(QStringView name)
{
    return name == u"." || name == u"..";
}

bool isPathSeparator(QChar c, PathStyle style)
{
    if (style == PathStyle::Posix)
        return c == u'/';
    // In the Windows style ':' also splits, so "C:file" gives the folder part "C:" and the name
    // "file".
    return c == u'\\' || c == u':';
}

namespace {

qsizetype lastSeparator(const QString &path, PathStyle style)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isPathSeparator(path[i], style))
            return i;
    }
    // With no separator, folderPart gets left(0), which is empty, and fileNamePart gets mid(0),
    // the whole path.
    return -1;
}

// Only the true separator is trimmed: a Windows path ending in ':' names a drive's current
// folder, not a folder followed by a separator.
bool endsWithTrimmableSeparator(const QString &path, PathStyle style)
{
    return path.endsWith(style == PathStyle::Posix ? u'/' : u'\\');
}

} // namespace

QString folderPart(const QString &path, PathStyle style)
{
    return path.left(lastSeparator(path, style) + 1);
}

QString fileNamePart(const QString &path, PathStyle style)
{
    return path.mid(lastSeparator(path, style) + 1);
}

bool isAbsolutePath(const QString &path, PathStyle style)
{
    if (style == PathStyle::Posix)
        return path.startsWith(u'/');
    // A drive form is recognised by its second character alone: "C:" and "C:x" both count as
    // absolute.
    return path.startsWith(u'\\') || (path.size() >= 2 && path[1] == u':');
}

QString absolutePath(const QString &path, const QString &folder, PathStyle style)
{
    if (path.isEmpty() || isAbsolutePath(path, style))
        return path;
    const QChar separator = style == PathStyle::Posix ? u'/' : u'\\';
    // The folder's own trailing separator is reused: "/a/" and "b" give "/a/b", not "/a//b".
    return folder.endsWith(separator) ? folder + path : folder + separator + path;
}

QString applicationDir(const QString &executablePath, PathStyle style)
{
    QString dir = folderPart(executablePath, style);
    if (style == PathStyle::Windows) {
        for (QChar &c : dir) {
            // Only ASCII letters are changed; any other character keeps its case.
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        }
    }
    const QChar separator = style == PathStyle::Posix ? u'/' : u'\\';
    if (!dir.endsWith(separator))
        dir += separator;
    return dir;
}

QString withoutTrailingSeparator(const QString &path, PathStyle style)
{
    if (!endsWithTrimmableSeparator(path, style))
        return path;
    if (style == PathStyle::Posix && path.size() == 1)
        return path;
    return path.chopped(1);
}

FolderChainResult createFolderChain(const QString &path, PathStyle style, const FolderSystem &fs)
{
    const QString folder = withoutTrailingSeparator(path, style);
    if (!folder.isEmpty() && fs.folderExists(folder))
        return FolderChainResult::Exists;

    const QString parent = folderPart(folder, style);
    // Example: Windows "C:\a\b" climbs to "C:\a" and then to "C:", which is shorter than three
    // characters and so is made directly; Posix "/" is its own parent.
    if (folder.size() < 3 || parent == folder)
        return fs.makeFolder(folder) ? FolderChainResult::Exists : FolderChainResult::Failed;
    // A bare name such as "new" has no folder part to climb to.
    if (parent.isEmpty())
        return FolderChainResult::RelativeName;

    // The recursion makes the outermost missing level first; a failure there returns before any
    // deeper level is tried.
    const FolderChainResult parentResult = createFolderChain(parent, style, fs);
    if (parentResult != FolderChainResult::Exists)
        return parentResult;
    return fs.makeFolder(folder) ? FolderChainResult::Exists : FolderChainResult::Failed;
}

} // namespace kit
