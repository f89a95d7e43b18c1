/*
 * Wraps kit_Platform calls: desktop folder paths that end in a separator, a key-input warm-up done
 * only for the active window, and the display close kept as endProcess's last step.
 */
#include "kit_WIN.h"

#include "kit_App.h"
#include "kit_Platform.h"

#include <QWidget>

namespace kit_WIN {

QString GetDesktopDir()
{
    QString dir = kit_Platform::desktopFolder();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString windowsDesktopDir(const QString &userProfile)
{
    QString dir = userProfile;
    if (!dir.endsWith(u'\\'))
        dir += u'\\';
    // An empty profile gives "\desktop\".
    return dir + QStringLiteral("desktop\\");
}

bool WarmUpKeyInput(QWidget *window)
{
    if (!window || !window->isActiveWindow())
        return false;
    kit_Platform::warmUpKeyInput(window->windowHandle());
    return true;
}

void CloseDisplayAtEnd()
{
    kit::setLastStepBeforeEnd(kit_Platform::closeDisplayConnection);
}

} // namespace kit_WIN
