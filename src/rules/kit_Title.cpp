/*
 * Derives a display title from the running program's path: the part after the last '/' and before
 * the first '.', its first character (both units of a surrogate pair) kept as is and the rest
 * lower-cased, so "/opt/RANGEUR.bin" gives "Rangeur".
 */
#include "kit_Title.h"

namespace kit {

QString applicationTitle(const QString &executablePath)
{
    QString name = executablePath.mid(executablePath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    const qsizetype firstLen = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(firstLen) + name.mid(firstLen).toLower();
}

} // namespace kit

#include <QCoreApplication>

namespace kit {
QString programTitle()
{
    return applicationTitle(QCoreApplication::applicationFilePath());
}
} // namespace kit
