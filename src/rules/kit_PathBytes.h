#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Paths are bytes on this system; the program holds them as text. A name that is not UTF-8 (a
// Latin-1 name from an old disk) keeps each byte that UTF-8 cannot read as one character of
// its own, U+DC80 to U+DCFF, which no UTF-8 text can hold: the text gives back the very same
// bytes, from the command line to the file, the trash and the journal.
namespace kit {

// The text for a path's bytes: UTF-8, and each byte that is not part of a whole UTF-8 sequence
// kept as U+DC00 plus the byte.
QString pathFromBytes(QByteArrayView bytes);
// The bytes a text from pathFromBytes came from: UTF-8, with each kept byte back as it was.
QByteArray bytesFromPath(QStringView path);
// The path as it is shown to the user: each kept byte as the replacement character.
QString shownPath(const QString &path);
// True when the character keeps a byte that is not UTF-8.
inline bool isKeptByte(QChar c)
{
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
}

} // namespace kit
