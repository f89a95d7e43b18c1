/*
 * Works out the paths of a filing run. It orders the dropped files so that a link comes before
 * anything it leads through, builds a target folder from a root and a name, builds one file's
 * destination inside that target, and splits a target back into its name and root. The functions
 * share no state. The target string, ending in its separator, is what destinationPath appends to
 * and what valuesFromTarget strips a single separator from.
 */
#include "kit_Filing.h"

#include "kit_Text.h"

#include <QDir>
#include <QSet>
#include <algorithm>

namespace kit {

QStringList linksBeforeTheirTargets(const QStringList &files, const QList<QStringList> &chains)
{
    // Every path on any chain, so a file counts as led to when any dropped link goes through it.
    QSet<QString> reached;
    for (const QStringList &chain : chains) {
        for (const QString &path : chain)
            reached.insert(path);
    }
    if (reached.isEmpty())
        return files;
    // First what no dropped link leads to; then what one does, the longer its own way on the
    // sooner, so that a link is read before anything it goes through.
    QList<qsizetype> order;
    QList<qsizetype> led;
    for (qsizetype i = 0; i < files.size(); ++i)
        (reached.contains(QDir::cleanPath(files[i])) ? led : order) << i;
    // Stable, so led files with chains of equal length keep their drop order. chains.value gives
    // an empty list for an index past the end of chains.
    std::stable_sort(led.begin(), led.end(), [&](qsizetype a, qsizetype b) {
        return chains.value(a).size() > chains.value(b).size();
    });
    QStringList ordered;
    ordered.reserve(files.size());
    for (const qsizetype i : order + led)
        ordered << files[i];
    return ordered;
}

QString targetFolder(const QString &root, const QString &name, PathStyle style)
{
    const QChar separator = style == PathStyle::Windows ? u'\\' : u'/';
    QString target = root;
    // The separator is added only when it is missing, so an empty root becomes just the separator.
    if (target.isEmpty() || target.back() != separator)
        target += separator;
    // Windows: root "C:\a", name "b" gives "C:\A\B\". Posix: root "/home/u", name "docs" gives
    // "/home/u/DOCS/".
    if (style == PathStyle::Windows)
        return asciiUpper(target + name) + separator;
    return target + asciiUpper(name) + separator;
}

QString destinationPath(const QString &target, const QString &source, bool prefix,
                        const QString &name, PathStyle style)
{
    const QString fileName = fileNamePart(source, style);
    // With target "/t/DOCS/", name "DOCS" and source "/x/a.txt", prefixing gives
    // "/t/DOCS/DOCS_a.txt"; without it, "/t/DOCS/a.txt".
    return prefix ? target + name + u'_' + fileName : target + fileName;
}

FolderValues valuesFromTarget(const QString &target, PathStyle style)
{
    QString text = target;
    // Only one trailing separator is removed, so "/home/u/DOCS/" splits into name "DOCS" and root
    // "/home/u/".
    if (text.endsWith(style == PathStyle::Windows ? u'\\' : u'/'))
        text.chop(1);
    return {fileNamePart(text, style), folderPart(text, style)};
}

} // namespace kit
