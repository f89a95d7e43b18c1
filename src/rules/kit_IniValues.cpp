/*
 * Reads the settings file's numbers and options, cuts values into fields, and writes the window
 * bounds text. Both textToBool and windowBoundsText rely on textToInt for what counts as a number.
 */
#include "kit_IniValues.h"

#include <cstdint>

namespace kit {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<int> textToInt(QStringView text)
{
    qsizetype i = 0;
    // Only spaces are skipped, not tabs, and nothing may follow the digits.
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' &&
               (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it, such as "-" or "$", is no number.
    if (i == text.size())
        return std::nullopt;
    // Hexadecimal fills 32 bits; decimal must fit a signed 32-bit number.
    const std::int64_t limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        // The limit is checked after every digit, so the 64-bit value never overflows.
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // The cast through unsigned turns a hexadecimal value above 7FFFFFFF into a negative int. For
    // example "FFFFFFFF" gives -1, and "-2147483648" gives the smallest int.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

bool textToBool(QStringView text, bool fallback)
{
    QString number = text.toString();
    if (number.size() > 2 && number.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number.replace(0, 2, u'$');
    const std::optional<int> value = textToInt(number);
    return value ? *value != 0 : fallback;
}

QStringList splitString(QString text, const QString &separator)
{
    QStringList fields;
    if (!separator.isEmpty()) {
        qsizetype at;
        // "a::b:" with ":" gives "a", "", "b". The loop consumes the text, so nothing is left for
        // an empty last field.
        while ((at = text.indexOf(separator)) >= 0) {
            fields.append(text.left(at));
            text.remove(0, at + separator.size());
        }
    }
    if (!text.isEmpty())
        fields.append(text);
    return fields;
}

bool platformTellsWindowPlace(QStringView platformName)
{
    // A prefix test, so platform names such as "wayland-egl" also count as Wayland.
    return !platformName.startsWith(QLatin1String("wayland"));
}

QString windowBoundsText(bool placeKnown, const QRect &outer, QSize inside,
                         const std::optional<QString> &stored)
{
    const auto text = [](auto left, auto top, int width, int height) {
        return QStringLiteral("%1:%2:%3:%4").arg(left).arg(top).arg(width).arg(height);
    };
    if (placeKnown)
        return text(outer.left(), outer.top(), outer.width(), outer.height());
    // An inside of 371 x 394 gives 387 x 433.
    const QSize size = inside + designedFrame;
    const QStringList fields = stored ? splitString(*stored, QStringLiteral(":")) : QStringList();
    if (fields.size() >= 2 && textToInt(fields[0]) && textToInt(fields[1]))
        return text(fields[0], fields[1], size.width(), size.height());
    return text(0, 0, size.width(), size.height());
}

} // namespace kit
