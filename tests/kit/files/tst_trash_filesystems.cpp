// The trash on every kind of file system a file may be trashed from, with what other programs
// leave in its way. Whatever happens, no version of any file may be lost: each row takes the
// digest of every file around before and after, and a file that went to the trash must come
// back whole through the desktop's own trash clients.
#include "FileHelpers.h"
#include "FileSystemFaults.h"
#include "kit_FILE.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using kit_FILE::TrashFailure;
using kit_FILE::TrashResult;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// Every file and link under these folders, by path, with the digest of its content (of the text
// of its target for a link). Folders do not count: one made or left empty loses nothing.
using Census = QMap<QString, QByteArray>;

QByteArray digestOf(const QString &path)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    if (length >= 0) {
        hash.addData("link to ");
        hash.addData(QByteArrayView(target, length));
        return hash.result();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return "<unreadable>";
    return hash.result();
}

Census census(const QStringList &roots)
{
    Census found;
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            if (entry.isSymLink() || !entry.isDir())
                found.insert(entry.filePath(), digestOf(entry.filePath()));
        }
    }
    return found;
}

// What differs between two censuses, one line a path, for a failure's message.
QString changes(const Census &before, const Census &after)
{
    QStringList lines;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            lines << QStringLiteral("gone: ") + it.key();
        else if (after.value(it.key()) != it.value())
            lines << QStringLiteral("changed: ") + it.key();
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key()))
            lines << QStringLiteral("new: ") + it.key();
    }
    return lines.join(u'\n');
}

// The original path an info file records, or empty when it is not a whole info file. A trash at
// the top of a file system may record it from there (`top`); the home trash never does (`top`
// empty).
QString recordedPath(const QString &infoPath, const QString &top)
{
    const QByteArray text = readAll(infoPath);
    if (!text.startsWith("[Trash Info]\n") || !text.contains("\nDeletionDate=") ||
        !text.endsWith('\n'))
        return {};
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith("Path="))
            continue;
        const QString path = QUrl::fromPercentEncoding(line.mid(5));
        if (path.startsWith(u'/'))
            return path;
        return top.isEmpty() ? QString() : top + u'/' + path;
    }
    return {};
}

// trash-restore (trash-cli) lists what was trashed from under the path and asks which one to
// restore: there must be exactly the one entry.
QString restoreWithTrashCli(const QString &originalPath)
{
    QProcess restore;
    restore.start(QStringLiteral("trash-restore"), {originalPath});
    restore.write("0\n");
    restore.closeWriteChannel();
    if (!restore.waitForFinished(30000) || restore.exitStatus() != QProcess::NormalExit ||
        restore.exitCode() != 0)
        return QStringLiteral("trash-restore (trash-cli) did not run: ") + restore.errorString() +
               u' ' + QString::fromLocal8Bit(restore.readAllStandardError());
    // Each entry offered is a line "   0 2024-01-31 10:00:00 /original/path".
    const QString offered = QString::fromUtf8(restore.readAllStandardOutput());
    static const QRegularExpression entry(QStringLiteral(R"(^\s*\d+ \S+ \S+ (.*)$)"),
                                          QRegularExpression::MultilineOption);
    QStringList paths;
    for (auto match = entry.globalMatch(offered); match.hasNext();)
        paths << match.next().captured(1);
    if (paths != QStringList{originalPath})
        return QStringLiteral("trash-restore offered: ") + offered;
    return {};
}

bool gioListsTrashedFrom(const QString &originalPath, QString *listed)
{
    bool ran = false;
    *listed = gioTrash({QStringLiteral("--list")}, &ran);
    // Each line is "trash:///NAME<tab>/original/path".
    const QStringList lines = listed->split(u'\n');
    return ran && std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
               return line.section(u'\t', 1) == originalPath;
           });
}

// The file system a row trashes from, mounted over a folder for as long as it lives.
class Volume {
public:
    Volume(const QString &kind, const QString &folder)
    {
        if (kind == QStringLiteral("exfat"))
            m_exfat = std::make_unique<FuseExfat>(folder, 16 * MiB);
        else
            m_loop = std::make_unique<LoopFileSystem>(folder, kind.toLatin1(), 16 * MiB);
    }
    bool isMounted() const { return m_exfat ? m_exfat->isMounted() : m_loop->isMounted(); }
    QString errorText() const { return m_exfat ? m_exfat->errorText() : m_loop->errorText(); }

private:
    std::unique_ptr<LoopFileSystem> m_loop;
    std::unique_ptr<FuseExfat> m_exfat;
};

// Empties the home trash as a file manager does, keeping its folders: a writer may hold them
// open from one file to the next, and a folder removed under it would give its room back only
// once the writer lets go of it.
void emptyHomeTrash()
{
    for (const QString &part : {QStringLiteral("/files"), QStringLiteral("/info")}) {
        const QFileInfo folder(trashFolder() + part);
        if (folder.isSymLink()) {
            QFile::remove(folder.filePath());
            continue;
        }
        QDirIterator it(folder.filePath(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Lays out the top of the file system as the row says and gives the trash the file must go to:
// `.Trash/$uid` only under a real, sticky `.Trash`, `.Trash-$uid` otherwise. The `.Trash` that
// must be refused leads to a trash ready to be used, as a careless writer would take it.
QString trashForLayout(const QString &layout, const QString &top)
{
    const QString uid = QString::number(::getuid());
    if (layout == QStringLiteral("home trash"))
        return trashFolder();
    if (layout == QStringLiteral(".Trash/$uid")) {
        if (!QDir().mkpath(top + QStringLiteral("/.Trash")) ||
            !setMode(top + QStringLiteral("/.Trash"), 01777))
            return {};
        return top + QStringLiteral("/.Trash/") + uid;
    }
    if (layout == QStringLiteral(".Trash a link")) {
        const QString decoy = top + QStringLiteral("/decoy");
        if (!QDir().mkpath(decoy + u'/' + uid + QStringLiteral("/files")) ||
            !QDir().mkpath(decoy + u'/' + uid + QStringLiteral("/info")) ||
            !setMode(decoy, 01777) || !QFile::link(decoy, top + QStringLiteral("/.Trash")))
            return {};
    } else if (layout == QStringLiteral(".Trash not sticky")) {
        const QString shared = top + QStringLiteral("/.Trash");
        if (!QDir().mkpath(shared + u'/' + uid + QStringLiteral("/files")) ||
            !QDir().mkpath(shared + u'/' + uid + QStringLiteral("/info")) || !setMode(shared, 0777))
            return {};
    }
    return top + QStringLiteral("/.Trash-") + uid;
}

} // namespace

class TestTrashFileSystems : public QObject {
    Q_OBJECT
public:
    // Why the home cannot be filled, or empty when it is on a file system of its own.
    explicit TestTrashFileSystems(QString homeNotFillable)
        : m_homeNotFillable(std::move(homeNotFillable))
    {}

private slots:
    void nothingIsLostWhateverStandsInTheWay_data();
    void nothingIsLostWhateverStandsInTheWay();

private:
    QString m_homeNotFillable;
};

void TestTrashFileSystems::nothingIsLostWhateverStandsInTheWay_data()
{
    QTest::addColumn<QString>("fileSystem");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("attack");
    QTest::addColumn<TrashResult>("result");
    QTest::addColumn<TrashFailure>("why");

    struct Attack {
        const char *name;
        const char *label;
        TrashResult result;
        TrashFailure why;
    };
    const Attack attacks[] = {
        {"none", "nothing in the way", TrashResult::Trashed, TrashFailure::None},
        {"orphan", "a file of that name in files/ without its info file", TrashResult::Trashed,
         TrashFailure::None},
        {"info", "an info file of that name without its file", TrashResult::Trashed,
         TrashFailure::None},
        {"link", "a symbolic link dropped", TrashResult::Trashed, TrashFailure::None},
        {"full", "the disk full when the info file is written", TrashResult::Failed,
         TrashFailure::NoSpace},
        {"files link", "files/ a symbolic link", TrashResult::Failed, TrashFailure::TrashUnusable},
        // rename() reports a read-only bind mount as another file system before it looks at
        // the flag: any reason given will do.
        {"files read-only", "files/ read-only", TrashResult::Failed, TrashFailure::None},
    };
    const auto add = [](const char *fileSystem, const char *layout, const Attack &attack) {
        QTest::addRow("%s, %s: %s", fileSystem, layout, attack.label)
            << QString::fromLatin1(fileSystem) << QString::fromLatin1(layout)
            << QString::fromLatin1(attack.name) << attack.result << attack.why;
    };
    for (const Attack &attack : attacks)
        add("home", "home trash", attack);
    for (const char *fileSystem : {"ext4", "btrfs", "exfat"}) {
        for (const Attack &attack : attacks) {
            // exFAT has no symbolic links at all.
            if (qstrcmp(fileSystem, "exfat") != 0 || !QByteArray(attack.name).contains("link"))
                add(fileSystem, ".Trash-$uid", attack);
        }
    }
    for (const Attack &attack : attacks)
        add("ext4", ".Trash/$uid", attack);
    add("ext4", ".Trash a link", attacks[0]);
    add("ext4", ".Trash not sticky", attacks[0]);
    const Attack numbered{"numbered", "the file's name and its 999 numbered names all taken",
                          TrashResult::Trashed, TrashFailure::None};
    add("home", "home trash", numbered);
    add("ext4", ".Trash-$uid", numbered);
}

void TestTrashFileSystems::nothingIsLostWhateverStandsInTheWay()
{
    QFETCH(QString, fileSystem);
    QFETCH(QString, layout);
    QFETCH(QString, attack);
    QFETCH(TrashResult, result);
    QFETCH(TrashFailure, why);
    const bool onHome = fileSystem == QStringLiteral("home");
    if (attack == QStringLiteral("full") && onHome && !m_homeNotFillable.isEmpty())
        QSKIP(qPrintable("the home is on the machine's own disk, which no test fills: " +
                         m_homeNotFillable));

    // On the home's file system, a folder of the row's own beside the home trash, which is
    // emptied first; elsewhere, a file system of the row's own.
    QTemporaryDir tmp((onHome ? qEnvironmentVariable("XDG_DATA_HOME") : QDir::tempPath()) +
                      QStringLiteral("/row-XXXXXX"));
    QVERIFY(tmp.isValid());
    std::unique_ptr<Volume> volume;
    // What a row leaves in the home trash would be looked through by every row after it.
    const auto emptyAfter = qScopeGuard([onHome] {
        if (onHome)
            emptyHomeTrash();
    });
    if (onHome) {
        emptyHomeTrash();
    } else {
        volume = std::make_unique<Volume>(fileSystem, tmp.filePath(QStringLiteral("mnt")));
        if (!volume->isMounted())
            QSKIP(qPrintable(
                QStringLiteral("cannot mount %1: %2").arg(fileSystem, volume->errorText())));
    }
    const QString root = onHome ? tmp.path() : tmp.filePath(QStringLiteral("mnt"));
    const QString top = onHome ? QString() : root;
    const QString trash = trashForLayout(layout, root);
    QVERIFY2(!trash.isEmpty(), "the top of the file system is laid out");

    const QString source = root + QStringLiteral("/work/monthly report.txt");
    const QString fileName = QFileInfo(source).fileName();
    if (attack == QStringLiteral("link")) {
        makeFile(root + QStringLiteral("/work/target.txt"), "the target");
        QVERIFY(QFile::link(QStringLiteral("target.txt"), source));
    } else {
        makeFile(source, "the source");
    }
    const QString files = trash + QStringLiteral("/files");
    const QString infoFolder = trash + QStringLiteral("/info");
    std::unique_ptr<ReadOnlyBind> readOnly;
    // The read-only folder goes with its mount: a writer that holds it open would go on seeing
    // it read-only in the rows after.
    const auto replaceReadOnly = qScopeGuard([&] {
        if (!readOnly)
            return;
        readOnly.reset();
        QDir(files).removeRecursively();
    });
    if (attack == QStringLiteral("orphan")) {
        makeFile(files + u'/' + fileName, "left by another program");
    } else if (attack == QStringLiteral("info")) {
        makeFile(infoFolder + u'/' + fileName + QStringLiteral(".trashinfo"),
                 "[Trash Info]\nPath=" + QFile::encodeName(root) +
                     "/gone/monthly%20report.txt\nDeletionDate=2024-01-31T10:00:00\n");
    } else if (attack == QStringLiteral("full")) {
        // The trash is ready: only the info file is left to write.
        QVERIFY(QDir().mkpath(files));
        QVERIFY(QDir().mkpath(infoFolder));
    } else if (attack == QStringLiteral("files link")) {
        QVERIFY(QDir().mkpath(infoFolder));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/elsewhere")));
        QVERIFY(QDir(files).removeRecursively());
        QVERIFY(QFile::link(root + QStringLiteral("/elsewhere"), files));
    } else if (attack == QStringLiteral("numbered")) {
        // Files of that name trashed from elsewhere, each with its info file, and files/ entries
        // without one between them.
        for (int n = 1; n <= 1000; ++n) {
            const QString name = n == 1 ? fileName : QStringLiteral("monthly report.%1.txt").arg(n);
            makeFile(files + u'/' + name, "trashed before");
            if (n % 2 == 1)
                makeFile(infoFolder + u'/' + name + QStringLiteral(".trashinfo"),
                         "[Trash Info]\nPath=" + QFile::encodeName(root) +
                             "/gone/monthly%20report.txt\nDeletionDate=2024-01-31T10:00:00\n");
        }
    } else if (attack == QStringLiteral("files read-only")) {
        QVERIFY(QDir().mkpath(infoFolder));
        // A new folder: one held open from an earlier row would not show the mount.
        QVERIFY(QDir(files).removeRecursively());
        QVERIFY(QDir().mkpath(files));
        readOnly = std::make_unique<ReadOnlyBind>(files);
        if (!readOnly->isMounted())
            QSKIP(qPrintable("cannot make files/ read-only: " + readOnly->errorText()));
    }

    // The trashes of the home's file system are looked at from every row: no file may go there
    // by a detour.
    const QString home = qEnvironmentVariable("HOME");
    const QString uid = QString::number(::getuid());
    const QStringList roots{root, trashFolder(), home + QStringLiteral("/.Trash-") + uid,
                            home + QStringLiteral("/.Trash")};
    const Census before = census(roots);
    const kit_FILE::FileIdentity read = identityOf(source);
    const QString fillFolder = onHome ? home : root;
    QStringList fillers;
    if (attack == QStringLiteral("full"))
        QVERIFY2(fillUp(fillFolder, &fillers), "the disk is filled");
    TrashFailure failure = TrashFailure::None;
    const TrashResult trashed = kit_FILE::SendToRecycleBin(source, read, {}, &failure);
    for (const QString &filler : fillers)
        QVERIFY(QFile::remove(filler));
    const Census after = census(roots);

    static const QByteArray emptyDigest =
        QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256);
    for (auto it = after.begin(); it != after.end(); ++it) {
        QVERIFY2(!(it.key().endsWith(QStringLiteral(".trashinfo")) && it.value() == emptyDigest),
                 qPrintable("an empty info file: " + it.key()));
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        QVERIFY2(it.key() == source || after.value(it.key()) == it.value(),
                 qPrintable("only the file trashed may move:\n" + changes(before, after)));
    }
    if (result == TrashResult::Failed) {
        QVERIFY2(after == before, qPrintable("the file stays in place, nothing is written:\n" +
                                             changes(before, after)));
        QCOMPARE(trashed, result);
        if (why == TrashFailure::None)
            QVERIFY2(failure != TrashFailure::None, "a reason is given");
        else
            QCOMPARE(failure, why);
        return;
    }
    QCOMPARE(trashed, result);

    // Trashed: the file, as it was (a link as the link), and its info file, both in the trash
    // meant, and nothing else anywhere.
    QStringList added;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key()))
            added << it.key();
    }
    QVERIFY2(!after.contains(source), "the file has left its folder");
    QVERIFY2(added.size() == 2, qPrintable("an entry and its info file:\n" + added.join(u'\n')));
    const QString info =
        added.first().endsWith(QStringLiteral(".trashinfo")) ? added.first() : added.last();
    const QString entry = info == added.first() ? added.last() : added.first();
    const QString entryName = QFileInfo(entry).fileName();
    QCOMPARE(entry, files + u'/' + entryName);
    QCOMPARE(info, infoFolder + u'/' + entryName + QStringLiteral(".trashinfo"));
    QCOMPARE(after.value(entry), before.value(source));
    QCOMPARE(recordedPath(info, top), source);
    QVERIFY2(entryName.startsWith(QStringLiteral("monthly report")) &&
                 entryName.endsWith(QStringLiteral(".txt")),
             qPrintable("named after the file: " + entryName));

    // Both clients read the mounts of their own process, which inherits the test's mount
    // namespace: they see the trashes of the row's file systems as the desktop would.
    QString error;
    const QStringList listed = trashListOriginalPaths(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(listed.contains(source), qPrintable("trash-list:\n" + listed.join(u'\n')));
    const QString gioMissing = gioTrashMissing();
    QVERIFY2(gioMissing.isEmpty(),
             qPrintable("the desktop's trash service: " + gioMissing + " (scripts/setup --test)"));
    QString gioListed;
    QVERIFY2(gioListsTrashedFrom(source, &gioListed),
             qPrintable("gio trash --list:\n" + gioListed));
    error = restoreWithTrashCli(source);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Census restored = census(roots);
    QVERIFY2(restored == before,
             qPrintable("trash-restore puts everything back:\n" + changes(before, restored)));
}

// RANGEUR_FS_TEST_MAIN with the private home on a small file system of its own, which a row can
// fill. Mounted before anything uses the home, GIO first: it keeps the home it saw. HOME and the
// data folder stay on one file system, as GIO takes the home's to be the home trash's.
int main(int argc, char *argv[])
{
    enterPrivateMounts();
    prepareTestProcess();
    const LoopFileSystem home(qEnvironmentVariable("HOME"), "ext4", 16 * MiB);
    prepareTestProcess(); // the home's folders, again, on it
    QApplication app(argc, argv);
    TestTrashFileSystems tc(home.isMounted() ? QString() : home.errorText());
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_trash_filesystems.moc"
