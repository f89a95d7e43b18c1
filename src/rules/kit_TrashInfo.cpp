/*
 * Reads and writes freedesktop trash info files and picks names for trashed entries.
 * trashInfoOriginalPath scans the text line by line, requires the [Trash Info] group before any
 * key, and decodes the first Path with a strict percent decoder that rejects a bad escape, a NUL
 * or an empty result. trashInfoText writes the reverse. trashEntryName builds candidate names that
 * stay within maxTrashEntryName bytes.
 */
#include "kit_TrashInfo.h"

namespace kit {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// QByteArray::fromPercentEncoding keeps a bad escape as it is; here it means a damaged file.
std::optional<QByteArray> percentDecoded(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two more bytes: with fewer, high is -1 and low is never read, so "ab%4"
        // fails instead of reading past the end.
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        out += char(high * 16 + low);
        i += 2;
    }
    // An empty result, or one holding a NUL such as from "%00", cannot name a file.
    if (out.isEmpty() || out.contains('\0'))
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QByteArray> trashInfoOriginalPath(QByteArrayView text, QByteArrayView topFolder)
{
    bool inGroup = false;
    bool seenGroup = false;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(pos, end - pos);
        pos = end + 1;
        // CRLF line ends are accepted: the '\r' is dropped before any comparison.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // The group comes first; a second one ends it.
            if (seenGroup || line != "[Trash Info]")
                return std::nullopt;
            inGroup = seenGroup = true;
            continue;
        }
        // A key line before the group means the text is no trash info.
        if (!inGroup)
            return std::nullopt;
        // Keys other than Path, DeletionDate included, are skipped.
        if (!line.startsWith("Path="))
            continue;
        std::optional<QByteArray> path = percentDecoded(line.sliced(5));
        if (!path)
            return std::nullopt;
        // Only the first Path in the group is used; an absolute one is returned as decoded.
        if (path->startsWith('/'))
            return path;
        // A relative Path can be resolved only from an absolute topFolder; otherwise there is no
        // path to give.
        if (!topFolder.startsWith('/'))
            return std::nullopt;
        QByteArray absolute = topFolder.toByteArray();
        if (!absolute.endsWith('/'))
            absolute += '/';
        // Joined with exactly one '/': topFolder "/mnt/usb" and Path "a/b.txt" give
        // "/mnt/usb/a/b.txt".
        return absolute + *path;
    }
    return std::nullopt;
}

QByteArray trashInfoText(QByteArrayView originalPath, QByteArrayView deletionDate)
{
    // Everything but the unreserved characters and the separators is escaped.
    return "[Trash Info]\nPath=" + originalPath.toByteArray().toPercentEncoding("/") +
           "\nDeletionDate=" + deletionDate.toByteArray() + '\n';
}

QByteArray trashEntryName(QByteArrayView fileName, int attempt)
{
    // Attempt 1 or below gets no number; attempt 2 becomes tag "2", so "report.pdf" gives
    // "report.2.pdf".
    return trashEntryName(fileName, attempt > 1 ? QByteArray::number(attempt) : QByteArray());
}

QByteArray trashEntryName(QByteArrayView fileName, QByteArrayView tag)
{
    const qsizetype firstDot = fileName.indexOf('.');
    QByteArrayView stem = firstDot < 0 ? fileName : fileName.first(firstDot);
    // rest runs from the first dot, so "a.tar.gz" splits into "a" and ".tar.gz".
    QByteArrayView rest = firstDot < 0 ? QByteArrayView() : fileName.sliced(firstDot);
    const QByteArray number = tag.isEmpty() ? QByteArray() : '.' + tag.toByteArray();
    if (stem.size() + number.size() + rest.size() <= maxTrashEntryName)
        return stem.toByteArray() + number + rest.toByteArray();
    // Too long: the extension (after the last dot, when short) is kept and the rest is cut.
    const qsizetype lastDot = fileName.lastIndexOf('.');
    // The extension runs from the last dot when it is at most 16 bytes long and the dot is not the
    // first byte, so a name like ".profile" has none and is cut as a whole.
    const bool keepExtension = lastDot > 0 && fileName.size() - lastDot <= 16;
    stem = keepExtension ? fileName.first(lastDot) : fileName;
    rest = keepExtension ? fileName.sliced(lastDot) : QByteArrayView();
    // keep is the room left for the stem: with 245 bytes, the tag ".2" and the extension ".pdf",
    // 239 bytes of stem fit.
    qsizetype keep = maxTrashEntryName - number.size() - rest.size();
    // Back to the start of a UTF-8 character: continuation bytes are 10xxxxxx.
    while (keep > 0 && (uchar(stem[keep]) & 0xC0) == 0x80)
        --keep;
    return stem.first(keep).toByteArray() + number + rest.toByteArray();
}

} // namespace kit
