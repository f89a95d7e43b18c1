#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// How the settings file's values are read: whole numbers, options and fields.
namespace kit {

// The whole number a text holds: leading spaces, one sign, then decimal digits, or hexadecimal
// ones after "$", "x" or "0x" (either case), and nothing after the digits. Empty when the text
// holds no such number or it does not fit in 32 bits; hexadecimal runs up to FFFFFFFF, which
// reads as -1, as the design's converter reads it.
std::optional<int> textToInt(QStringView text);

// An option's stored value: a whole number, true when it is not 0; "0x" in front of a longer
// text counts as "$". Anything that is not a number leaves the option as it was (fallback).
bool textToBool(QStringView text, bool fallback);

// The text cut at every occurrence of the separator: an empty field between two separators
// stays, an empty last field is dropped; an empty separator gives the whole text.
QStringList splitString(QString text, const QString &separator);

// The frame the design counts around the window's inside: its outer 387 x 433 less its inside
// 371 x 394. It stands in for the frame where the platform tells none.
inline constexpr QSize designedFrame(16, 39);

// Whether a window on this Qt platform learns where it stands and what frame it has. A Wayland
// client never does: its position reads 0,0 and its frame is the decoration it draws itself.
bool platformTellsWindowPlace(QStringView platformName);

// The window's bounds as the settings store them, "Left:Top:Width:Height". Where the platform
// tells the place, the outer bounds as reported. Elsewhere the stored Left and Top stay as they
// were (the design's 0:0 when the stored value has no two whole numbers there), so that a place
// known in another session is not lost, and the size is the inside with the designed frame
// around it, so that a session on either kind of platform gives the window back its inside.
QString windowBoundsText(bool placeKnown, const QRect &outer, QSize inside,
                         const std::optional<QString> &stored);

} // namespace kit
