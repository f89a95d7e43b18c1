/*
 * Turns a list file's bytes into text plus the spans of its lines, and entries back into bytes.
 * decodeListText picks the encoding from the leading byte-order mark, decodes the rest, cuts the
 * text at its first NUL and records where each line lies. entriesOf copies those spans out as
 * strings, and encodeListFile writes each entry followed by CR LF. listFileCanHold tells which
 * entries survive that round trip.
 */
#include "kit_ListFile.h"

#include "kit_TextEncodings.h"

namespace kit {

namespace {

constexpr char bomUtf8[] = "\xEF\xBB\xBF";
constexpr char bomUtf16LE[] = "\xFF\xFE";
constexpr char bomUtf16BE[] = "\xFE\xFF";

QList<LineSpan> splitLines(QStringView text)
{
    QList<LineSpan> lines;
    qsizetype start = 0;
    const char16_t *data = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = data[i];
        if (c != u'\r' && c != u'\n')
            continue;
        // A break closes the line before it: "a\r\nb" gives spans {0,1} and {3,1}, the CR LF pair
        // being skipped as one break, while "a\n\nb" keeps an empty line between.
        lines.append({start, i - start});
        if (c == u'\r' && i + 1 < text.size() && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // When the text ends with a break, start equals its size here, so no empty last entry is
    // added.
    if (start < text.size())
        lines.append({start, text.size() - start});
    return lines;
}

} // namespace

DecodedText decodeListText(const QByteArray &bytes)
{
    DecodedText list;
    QString &text = list.text;
    // In the byte encodings a NUL byte ends the text; what follows it must not sway detection.
    auto beforeNul = [](QByteArrayView b) {
        const qsizetype nul = b.indexOf('\0');
        return nul < 0 ? b : b.first(nul);
    };
    if (bytes.startsWith(bomUtf8)) {
        list.encoding = ListEncoding::Utf8;
        // A second mark is text: the entry begins with U+FEFF.
        text = fromUtf8KeepingMarks(beforeNul(QByteArrayView(bytes).sliced(3)));
    } else if (bytes.startsWith(bomUtf16LE)) {
        // UTF-16 bytes are not cut at a NUL byte, since most ASCII characters hold one; the NUL
        // character is found after decoding instead.
        const QByteArrayView units = QByteArrayView(bytes).sliced(2);
        // The encoding is built from the units as well as the byte order, so that encodeListFile
        // can write back an odd last byte.
        list.encoding = ListEncoding::utf16(units, false);
        text = fromUtf16(units, false);
    } else if (bytes.startsWith(bomUtf16BE)) {
        const QByteArrayView units = QByteArrayView(bytes).sliced(2);
        list.encoding = ListEncoding::utf16(units, true);
        text = fromUtf16(units, true);
    } else {
        // Without a mark the encoding stays the struct's default, Ansi.
        text = fromSystemCodePage(beforeNul(bytes));
    }
    // In every encoding the text ends at its first NUL character, so nothing after it becomes an
    // entry.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    list.lines = splitLines(text);
    return list;
}

DecodedList decodeListFile(const QByteArray &bytes)
{
    const DecodedText decoded = decodeListText(bytes);
    return {entriesOf(decoded.text, decoded.lines), decoded.encoding};
}

QStringList entriesOf(const QString &text, const QList<LineSpan> &lines)
{
    QStringList entries;
    entries.reserve(lines.size());
    for (const LineSpan &line : lines)
        entries.append(text.mid(line.start, line.length));
    return entries;
}

QByteArray encodeListFile(const QStringList &entries, ListEncoding encoding)
{
    QString text;
    // The last entry gets its CR LF too: one entry "x" is written as "x\r\n".
    for (const QString &entry : entries)
        text += entry + QStringLiteral("\r\n");
    return encodeText(text, encoding);
}

bool listFileCanHold(const QString &entry)
{
    for (QChar c : entry) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return false;
    }
    return true;
}

} // namespace kit
