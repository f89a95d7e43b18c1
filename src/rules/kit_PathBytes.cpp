#include "kit_PathBytes.h"

namespace kit {

namespace {

// The length of the whole UTF-8 sequence that starts at `at`, 0 when none does. Qt's decoder
// turns each broken sequence into one replacement character, losing its bytes: this one
// tells where a sequence is broken, so that each of its bytes is kept.
qsizetype sequenceAt(QByteArrayView bytes, qsizetype at)
{
    const uchar lead = uchar(bytes[at]);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    char32_t code = lead & (0x7F >> length);
    for (qsizetype i = 1; i < length; ++i) {
        const uchar next = uchar(bytes[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString pathFromBytes(QByteArrayView bytes)
{
    QString path;
    path.reserve(bytes.size());
    qsizetype run = 0; // the start of the whole sequences not added yet
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = sequenceAt(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        path += QString::fromUtf8(bytes.sliced(run, at - run));
        path += QChar(char16_t(0xDC00 + uchar(bytes[at])));
        run = ++at;
    }
    path += QString::fromUtf8(bytes.sliced(run));
    return path;
}

QByteArray bytesFromPath(QStringView path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype run = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isKeptByte(path[i]))
            continue;
        bytes += path.sliced(run, i - run).toUtf8();
        bytes += char(path[i].unicode() - 0xDC00);
        run = i + 1;
    }
    bytes += path.sliced(run).toUtf8();
    return bytes;
}

QString shownPath(const QString &path)
{
    QString shown = path;
    for (QChar &c : shown) {
        if (isKeptByte(c))
            c = QChar::ReplacementCharacter;
    }
    return shown;
}

} // namespace kit
