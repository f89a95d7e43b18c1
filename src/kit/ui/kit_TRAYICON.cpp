#include "kit_TRAYICON.h"

#include "kit_Title.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace kit_TRAYICON::notify {

// The notification's picture as the desktop's notification service reads it (image-data:
// width, height, row stride, alpha, bits per sample, channels, RGBA bytes).
struct ImageData {
    QImage image;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ImageData &data)
{
    const QImage &image = data.image;
    argument.beginStructure();
    argument << image.width() << image.height() << int(image.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char *>(image.constBits()),
                           qsizetype(image.sizeInBytes()));
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ImageData & /*data*/)
{
    return argument; // never read back: the program only sends them
}

} // namespace kit_TRAYICON::notify

Q_DECLARE_METATYPE(kit_TRAYICON::notify::ImageData)

namespace kit_TRAYICON {

using notify::ImageData;

namespace {

constexpr int displayMs = 10000;

bool trayCanShow(const QSystemTrayIcon *icon)
{
    return icon != nullptr && icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable() &&
           QSystemTrayIcon::supportsMessages();
}

// Shown under the program's own name and icon: the icon theme's, by the desktop file's name,
// or the window's icon itself where no theme has it.
QVariantMap programHints(QString &appIcon)
{
    QVariantMap hints;
    const QString entry = QGuiApplication::desktopFileName();
    if (!entry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), entry);
    if (!entry.isEmpty() && QIcon::hasThemeIcon(entry)) {
        appIcon = entry;
        return hints;
    }
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) {
        qDBusRegisterMetaType<ImageData>();
        ImageData data{
            icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_RGBA8888)};
        if (!data.image.isNull())
            hints.insert(QStringLiteral("image-data"), QVariant::fromValue(data));
    }
    return hints;
}

// Sent without waiting for the answer: a service that hangs must not freeze the window, and
// where there is no service the bus answers an error that nobody needs to read.
void notifyDesktop(const QString &title, const QString &text)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call.setAutoStartService(true);
    QString appIcon;
    const QVariantMap hints = programHints(appIcon);
    call << kit::programTitle() << uint(0) << appIcon << title << markupEscaped(text)
         << QStringList() << hints << displayMs;
    bus.send(call);
}

} // namespace

QString cutText(const QString &text, qsizetype maxUnits)
{
    if (text.size() <= maxUnits)
        return text;
    qsizetype end = maxUnits;
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}

QString balloonTitle(const QString &title, const QString &executablePath)
{
    const QString shown =
        title.isEmpty() ? executablePath.mid(executablePath.lastIndexOf(u'/') + 1) : title;
    return cutText(shown, balloonTitleMax);
}

QString balloonText(const QString &text)
{
    return cutText(text, balloonTextMax);
}

QString markupEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

namespace {
Catcher &catcher()
{
    static Catcher c;
    return c;
}
} // namespace

void setCatcher(Catcher c)
{
    catcher() = std::move(c);
}

void ShowBalloon(QSystemTrayIcon *icon, const QString &title, const QString &text)
{
    const QString shownTitle = balloonTitle(title, QCoreApplication::applicationFilePath());
    const QString shownText = balloonText(text);
    if (catcher())
        catcher()(shownTitle, shownText);
    else if (trayCanShow(icon))
        icon->showMessage(shownTitle, shownText, QGuiApplication::windowIcon(), displayMs);
    else
        notifyDesktop(shownTitle, shownText);
}

} // namespace kit_TRAYICON
