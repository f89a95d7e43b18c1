/*
 * Checks how the program shows a balloon message when the desktop has no tray. The title and text
 * cuts are tested as plain functions. Every other case starts a FakeNotifications service on the
 * session bus, calls ShowBalloon, and waits until the service has recorded one Notify call, whose
 * fields it then inspects. initTestCase runs first and sets the desktop file name and the 64x64
 * dark blue window icon; later cases expect to find both in the notification. main calls
 * runOnPrivateSessionBus and prepareTestProcess before the QApplication is built.
 */
#include "FakeNotifications.h"
#include "PrivateSessionBus.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "kit_TRAYICON.h"
#include "kit_Title.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace kit_TRAYICON;

namespace {

// QString::size() counts it as two units although it is one character, so the length cases below
// can place a cut inside a pair or just after it.
const QString emoji = QStringLiteral("\U0001F600"); // a surrogate pair

// Joins count copies of piece; with emoji the result has 2 * count UTF-16 units, e.g. times(40,
// emoji) has 80.
QString times(qsizetype count, const QString &piece)
{
    return piece.repeated(count);
}

QString executableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// The icon a case hands to ShowBalloon: none, one never shown, or one shown on a desktop that
// has no tray. The balloon must reach the notifications in all three.
std::unique_ptr<QSystemTrayIcon> makeIcon(const QString &kind)
{
    // Any kind other than none gets an icon with a picture, and only shown makes it visible, so
    // hidden yields an icon that was never shown.
    if (kind == u"none")
        return nullptr;
    auto icon = std::make_unique<QSystemTrayIcon>();
    // The tray icon is dark green while the window icon is dark blue, so the pixel check in
    // desktopNotification tells which picture went with the notification.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    icon->setIcon(QIcon(pixmap));
    if (kind == u"shown")
        icon->show();
    return icon;
}

// True when any top-level widget is visible; noServiceShowsNothing uses it to prove that no window
// or box was shown instead of the missing notification.
bool anyWindowVisible()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.begin(), widgets.end(),
                       [](const QWidget *w) { return w->isVisible(); });
}

// A blocking call waits for the bus's reply timeout, 25 s by default; ShowBalloon must come back
// well before.
constexpr qint64 returnsAtOnceMs = 5000;

} // namespace

// QtTest runs these private slots in declaration order, initTestCase first, and feeds each row of
// a _data slot to the slot of the same name without the suffix.
class TestTrayIcon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void shownTexts_data();
    void shownTexts();
    void desktopNotification_data();
    void desktopNotification();
    void themeIconIsNamed();
    void serviceThatHangsFreezesNothing();
    void noServiceShowsNothing();
};

// The offscreen platform has no tray, and the bus must be the private one started for this
// test, which nobody else serves.
void TestTrayIcon::initTestCase()
{
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY2(bus.isConnected(), qPrintable(bus.lastError().message()));
    QVERIFY2(!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")),
             "the session bus already has a notification service: not a private bus");
    // As the program starts.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.rangeur.Rangeur"));
    // desktopNotification expects this 64x64 icon back as 48x48 image data whose first pixel is
    // dark blue. The desktop file name set above is what the desktop-entry hint and the theme
    // lookup in themeIconIsNamed expect.
    QPixmap icon(64, 64);
    icon.fill(Qt::darkBlue);
    QGuiApplication::setWindowIcon(QIcon(icon));
}

// Surrogate pairs: lengths count UTF-16 units, and a cut that would split a pair drops the
// whole character, leaving one unit less rather than half a character.
void TestTrayIcon::shownTexts_data()
{
    // The expected values show the limits: a title keeps at most 63 UTF-16 units and a text at
    // most 255. An empty title is replaced by the executable's file name before that cut.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QString>("shownText");

    const QString a63 = times(63, "a");
    const QString t255 = times(255, "t");
    QTest::newRow("given title and text") << "Rangement"
                                          << "3 fichiers rangés"
                                          << "/usr/bin/rangeur"
                                          << "Rangement"
                                          << "3 fichiers rangés";
    QTest::newRow("empty title: executable's file name") << ""
                                                         << "x"
                                                         << "/usr/bin/rangeur"
                                                         << "rangeur"
                                                         << "x";
    // Only the directory is removed: spaces in the folder name do not matter, and every
    // dot-separated extension of the file name is kept.
    QTest::newRow("empty title: the extension stays") << ""
                                                      << "x"
                                                      << "/opt/Ranger v2/Rangeur.bin.exe"
                                                      << "Rangeur.bin.exe"
                                                      << "x";
    // Only an empty title is replaced; a single space is kept as given.
    QTest::newRow("blank title is a title") << " "
                                            << "x"
                                            << "/usr/bin/rangeur"
                                            << " "
                                            << "x";
    QTest::newRow("empty text stays empty") << "T"
                                            << ""
                                            << "/usr/bin/rangeur"
                                            << "T"
                                            << "";
    QTest::newRow("exact lengths kept") << a63 << t255 << "/r" << a63 << t255;
    QTest::newRow("one over: cut") << a63 + "b" << t255 + "u"
                                   << "/r" << a63 << t255;
    // é and ü are one unit each, so the cut keeps exactly 63 and 255 of them.
    QTest::newRow("far over: cut")
        << times(300, "é") << times(1000, "ü") << "/r" << times(63, "é") << times(255, "ü");
    // The replacement name goes through the same 63-unit cut as a given title: 70 n become 63.
    QTest::newRow("executable's long name cut")
        << ""
        << "x"
        << "/opt/" + times(70, "n") << times(63, "n") << "x";
    // 62 a plus the pair make 64 units; keeping 63 would split the pair, so it goes and 62 remain.
    // Likewise 254 t plus the pair make 256, and 254 remain.
    QTest::newRow("pair across the cut: dropped whole")
        << times(62, "a") + emoji << times(254, "t") + emoji << "/r" << times(62, "a")
        << times(254, "t");
    // 61 a plus the pair fill exactly 63 units, so only the trailing b is cut. The text does the
    // same with 253 t, the pair and u at units 255 and 256.
    QTest::newRow("pair ending at the cut: kept")
        << times(61, "a") + emoji + "b" << times(253, "t") + emoji + "u"
        << "/r" << times(61, "a") + emoji << times(253, "t") + emoji;
    // 40 pairs are 80 units; the 32nd pair would take units 63 and 64, so 31 pairs (62 units) are
    // kept. 200 pairs are 400 units, and 127 pairs (254 units) remain.
    QTest::newRow("pairs only") << times(40, emoji) << times(200, emoji) << "/r" << times(31, emoji)
                                << times(127, emoji);
}

// No bus is needed here: balloonTitle and balloonText are called directly, with the row's
// executable path passed in.
void TestTrayIcon::shownTexts()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, executable);
    QFETCH(QString, shownTitle);
    QFETCH(QString, shownText);
    QCOMPARE(balloonTitle(title, executable), shownTitle);
    QCOMPARE(balloonText(text), shownText);
}

void TestTrayIcon::desktopNotification_data()
{
    // Summary and body are what the service must receive after cutting and escaping; the rows
    // cover each kind of tray icon and then escaping.
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("summary"); // %1: the executable's file name
    QTest::addColumn<QString>("body");

    QTest::newRow("no icon") << "none"
                             << "Rangement"
                             << "3 fichiers rangés dans FACTURES"
                             << "Rangement"
                             << "3 fichiers rangés dans FACTURES";
    QTest::newRow("hidden icon, empty title") << "hidden"
                                              << ""
                                              << "Terminé"
                                              << "%1"
                                              << "Terminé";
    QTest::newRow("icon shown without a tray") << "shown"
                                               << "Été ✓"
                                               << "Déjà là " + emoji << "Été ✓"
                                               << "Déjà là " + emoji;
    // The summary is sent as given, while the body has <, > and & turned into entities.
    QTest::newRow("markup escaped in the body only")
        << "none"
        << "<b>A & B</b>"
        << "<i>x</i> < y > z & w"
        << "<b>A & B</b>"
        << "&lt;i&gt;x&lt;/i&gt; &lt; y &gt; z &amp; w";
    // An entity in the text is not decoded: its & is escaped again, so &amp; arrives as &amp;amp;.
    QTest::newRow("an entity is shown as written") << "none"
                                                   << "T"
                                                   << "&amp; &#60;"
                                                   << "T"
                                                   << "&amp;amp; &amp;#60;";
    // The cut counts the raw text: 300 & become 255, and only then does each grow to &amp;, giving
    // 1275 units, so the limit is not applied to the escaped body. The 70 < of the title are cut
    // to 63 and left unescaped.
    QTest::newRow("cut before escaping")
        << "none" << times(70, "<") << times(300, "&") << times(63, "<") << times(255, "&amp;");
}

void TestTrayIcon::desktopNotification()
{
    QFETCH(QString, icon);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    // A new service for each row, so received() holds only this row's call; if start fails, its
    // error text is reported.
    FakeNotifications service;
    QVERIFY2(service.start(), qPrintable(service.errorText()));
    const std::unique_ptr<QSystemTrayIcon> trayIcon = makeIcon(icon);

    ShowBalloon(trayIcon.get(), title, text);

    // The call may arrive after ShowBalloon returns, so QTRY_COMPARE spins the event loop until
    // exactly one notification is recorded or its timeout passes.
    QTRY_COMPARE(service.received().size(), 1);
    const ReceivedNotification got = service.received().first();
    QCOMPARE(got.summary, summary.contains("%1") ? summary.arg(executableName()) : summary);
    QCOMPARE(got.body, body);
    // Each balloon asks for a 10000 ms expiry, replaces no earlier notification (id 0) and offers
    // no actions.
    QCOMPARE(got.expireTimeout, 10000);
    QCOMPARE(got.appName, kit::programTitle());
    QCOMPARE(got.replacesId, 0u);
    QCOMPARE(got.actions, QStringList());
    QCOMPARE(got.hints.value("desktop-entry").toString(), QStringLiteral("org.rangeur.Rangeur"));
    // No theme here has the program's icon: the picture itself goes along.
    QCOMPARE(got.appIcon, QString());
    QVERIFY(got.hints.contains("image-data"));
    // image-data follows the freedesktop notification layout: width, height, row stride,
    // has-alpha, bits per sample, channels, then the pixel bytes, read here in that order.
    const QDBusArgument image = got.hints.value("image-data").value<QDBusArgument>();
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray bytes;
    image.beginStructure();
    image >> width >> height >> stride >> alpha >> bits >> channels >> bytes;
    image.endStructure();
    QCOMPARE(QSize(width, height), QSize(48, 48));
    // Four 8-bit channels with alpha take 4 bytes a pixel, so a 48-pixel row needs at least 192
    // bytes, and the data must hold exactly stride * height bytes.
    QVERIFY(alpha && bits == 8 && channels == 4 && stride >= width * 4);
    QCOMPARE(bytes.size(), qsizetype(stride) * height);
    // The first four bytes are read as red, green, blue and alpha. Matching dark blue shows that
    // the window icon was sent in that byte order, not the dark green tray icon.
    QCOMPARE(QColor::fromRgba(
                 qRgba(quint8(bytes[0]), quint8(bytes[1]), quint8(bytes[2]), quint8(bytes[3]))),
             QColor(Qt::darkBlue));
}

// Where the icon theme has the program's icon, it is named rather than sent.
void TestTrayIcon::themeIconIsNamed()
{
    // A minimal hicolor theme in a temporary folder holds one 48x48 icon named after the desktop
    // file name set in initTestCase; the folder is deleted when the test ends.
    QTemporaryDir themes;
    const QString apps = themes.filePath("hicolor/48x48/apps");
    QVERIFY(QDir().mkpath(apps));
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::darkBlue);
    QVERIFY(pixmap.save(apps + "/org.rangeur.Rangeur.png"));
    QFile index(themes.filePath("hicolor/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=hicolor\nDirectories=48x48/apps\n\n"
                "[48x48/apps]\nSize=48\nType=Fixed\n");
    index.close();
    // The search paths are put back right after the call, before any check can fail and return
    // early, so later cases do not search the deleted folder.
    const QStringList searched = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    FakeNotifications service;
    QVERIFY2(service.start(), qPrintable(service.errorText()));

    // No tray icon is given, so only the theme lookup decides how the icon is sent.
    ShowBalloon(nullptr, "T", "x");
    QIcon::setThemeSearchPaths(searched);

    QTRY_COMPARE(service.received().size(), 1);
    const ReceivedNotification got = service.received().first();
    QCOMPARE(got.appIcon, QStringLiteral("org.rangeur.Rangeur"));
    QVERIFY(!got.hints.contains("image-data"));
    QCOMPARE(got.hints.value("desktop-entry").toString(), QStringLiteral("org.rangeur.Rangeur"));
}

// The service takes the call but does not answer until the balloon has been asked for: a
// blocking call would sit out the whole reply timeout.
void TestTrayIcon::serviceThatHangsFreezesNothing()
{
    FakeNotifications service;
    QVERIFY2(service.start(), qPrintable(service.errorText()));
    service.hold();

    QElapsedTimer timer;
    timer.start();
    ShowBalloon(nullptr, "Bloqué", "Le service ne répond pas");
    // Only ShowBalloon is timed, and release comes after the timing, so a call that waited for the
    // reply could not have ended within the measurement.
    const qint64 elapsed = timer.elapsed();
    service.release();

    QVERIFY2(elapsed < returnsAtOnceMs, qPrintable(QString::number(elapsed) + " ms"));
    // Once released, the same call must still be delivered, and only once.
    QTRY_COMPARE(service.received().size(), 1);
    QCOMPARE(service.received().first().summary, QStringLiteral("Bloqué"));
}

// Nobody serves notifications: nothing is shown, no box, and a service that appears later gets
// the next balloon (and only that one).
void TestTrayIcon::noServiceShowsNothing()
{
    // No FakeNotifications exists yet, and initTestCase showed that the bus has no notification
    // service, so this first balloon has nobody to reach.
    ScriptedDialogs dialogs;
    // This icon is never shown and has no picture.
    QSystemTrayIcon icon;

    QElapsedTimer timer;
    timer.start();
    ShowBalloon(&icon, "Perdu", "Personne n'écoute");
    QVERIFY2(timer.elapsed() < returnsAtOnceMs, qPrintable(QString::number(timer.elapsed())));
    QTest::qWait(200); // lets the bus's error answer come back
    // Neither a scripted dialog nor any visible window may be shown instead of the lost
    // notification.
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(!anyWindowVisible());

    // The service starts only now, and the second balloon must reach it.
    FakeNotifications service;
    QVERIFY2(service.start(), qPrintable(service.errorText()));
    ShowBalloon(&icon, "Trouvé", "Enfin");
    QTRY_COMPARE(service.received().size(), 1);
    // Waiting again lets any late copy of the first balloon arrive; the count must stay at one,
    // and the notification received must be the second.
    QTest::qWait(200);
    QCOMPARE(service.received().size(), 1);
    QCOMPARE(service.received().first().summary, QStringLiteral("Trouvé"));
}

int main(int argc, char *argv[])
{
    // Both calls take the raw argv and run before the QApplication is built, and with it the
    // session bus connection that initTestCase checks.
    runOnPrivateSessionBus(argv, PRIVATE_BUS_CONFIG);
    prepareTestProcess();
    QApplication app(argc, argv);
    TestTrayIcon tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_trayicon.moc"
