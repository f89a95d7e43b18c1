// The undo of a filing run (rangeur --annuler) on real files, with the real trash of a private
// home: runs made through the real window, undone from their journal.
#include "FileHelpers.h"
#include "FileSystemFaults.h"
#include "OpenedUrls.h"
#include "Rangeur.h"
#include "TForm1.h"
#include "WindowFixture.h"
#include "kit_App.h"
#include "kit_FILE.h"
#include "kit_Journal.h"
#include "kit_PathBytes.h"
#include "kit_Undo.h"
#include "kit_ini.h"
#include "widgets/TDirectoryEdit.h"
#include "widgets/TFolderNameBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>
#include <QtTest>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using kit_Dialogs::TModalResult;
Q_DECLARE_METATYPE(kit_FILE::Step)

namespace {

// Every file under a folder with its bytes, by path relative to the folder.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(QDir(folder).relativeFilePath(file), readAll(file));
    }
    return files;
}

QString describe(const QMap<QString, QByteArray> &files)
{
    QStringList lines;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        lines << it.key() + QStringLiteral("=") + QString::fromUtf8(it.value().left(40));
    return lines.join(QStringLiteral(", "));
}

// The original paths in the trash that lie under the folder, as trash-list reads them.
QStringList trashedFrom(const QString &folder, QString *error)
{
    QStringList under;
    for (const QString &path : trashListOriginalPaths(error)) {
        if (path.startsWith(folder + u'/'))
            under << path;
    }
    return under;
}

// The SHA-256 of every file under the folders: each version of a file that is still somewhere.
QSet<QByteArray> versionsUnder(const QStringList &folders)
{
    QSet<QByteArray> versions;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            versions.insert(
                QCryptographicHash::hash(readAll(it.next()), QCryptographicHash::Sha256));
    }
    return versions;
}

// The last run's journal, rewritten as if it had seen `entry` as the file it trashed: its
// device and inode, and its size and time too when `versionToo`.
void journalTrashed(const kit::JournalIdentity &entry, bool versionToo)
{
    const QString journal = kit_Journal::journalPaths().value(0);
    QByteArray text = kit::journalHeader();
    for (kit::JournalRecord r : kit::readJournal(readAll(journal)).records) {
        if (r.kind == kit::JournalRecord::Kind::Trashing) {
            const kit::JournalIdentity was = r.identity;
            r.identity = entry;
            if (!versionToo) {
                r.identity.size = was.size;
                r.identity.modifiedSeconds = was.modifiedSeconds;
                r.identity.modifiedNanoseconds = was.modifiedNanoseconds;
            }
        }
        text += kit::journalLine(r);
    }
    makeFile(journal, text);
}

// The entries trashed from the path into the trash at the top of an exFAT file system, which the
// trash's own listing does not read.
QStringList exfatTrashedEntries(const QString &top, const QString &original)
{
    QStringList entries;
    const QString trash = top + "/.Trash-" + QString::number(::getuid());
    const QDir info(trash + "/info");
    const QString relative = QDir(top).relativeFilePath(original);
    for (const QString &name : info.entryList({"*.trashinfo"}, QDir::Files)) {
        for (const QByteArray &line : readAll(info.filePath(name)).split('\n')) {
            if (line.startsWith("Path=") && QUrl::fromPercentEncoding(line.mid(5)) == relative)
                entries << trash + "/files/" + name.chopped(int(qstrlen(".trashinfo")));
        }
    }
    return entries;
}

// True once a process is waiting for a lease to be given up (within ten seconds).
bool leaseBreaking()
{
    QDeadlineTimer deadline(10000);
    while (!readAll(QStringLiteral("/proc/locks")).contains("LEASE  BREAKING")) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

// The number of the last file the last run's journal copied.
int lastRunsFileNumber()
{
    int number = -1;
    for (const kit::JournalRecord &r :
         kit::readJournal(readAll(kit_Journal::journalPaths().value(0))).records) {
        if (r.kind == kit::JournalRecord::Kind::Copying)
            number = r.file;
    }
    return number;
}

// The line an undo writes before anything, with the start of the names it takes copies aside
// under, as one that was killed left it.
kit::JournalRecord undoneByAKilledUndo()
{
    kit::JournalRecord undoing;
    undoing.kind = kit::JournalRecord::Kind::Undoing;
    undoing.path = QStringLiteral(".rangeur-undo-killed-");
    return undoing;
}

bool appendToLastJournal(const QList<kit::JournalRecord> &records)
{
    QFile journal(kit_Journal::journalPaths().value(0));
    QByteArray lines;
    for (const kit::JournalRecord &r : records)
        lines += kit::journalLine(r);
    return journal.open(QIODevice::Append) && journal.write(lines) == lines.size();
}

// The texts of the trash's info files, read by the bytes of their names.
QList<QByteArray> trashDescriptions()
{
    QList<QByteArray> texts;
    const QByteArray folder = QFile::encodeName(trashFolder() + "/info/");
    DIR *listing = ::opendir(folder.constData());
    while (listing) {
        const struct dirent *entry = ::readdir(listing);
        if (!entry)
            break;
        QFile info;
        const int fd = ::open((folder + entry->d_name).constData(), O_RDONLY);
        if (fd >= 0 && info.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            texts << info.readAll();
    }
    if (listing)
        ::closedir(listing);
    return texts;
}

ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class TestUndo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void roundTripPutsEveryByteBack_data();
    void roundTripPutsEveryByteBack();
    void refusalsLoseNothing_data();
    void refusalsLoseNothing();
    void racesDuringTheUndoLoseNothing_data();
    void racesDuringTheUndoLoseNothing();
    void anotherFileGivenTheSourcesInodeIsNotTheSource_data();
    void anotherFileGivenTheSourcesInodeIsNotTheSource();
    void repeatedUndoLeavesWhatIsBackAlone();
    void entriesWrittenDownComeBackWithoutTheirInfoFiles();
    void fileOnAnotherFileSystemComesBack();
    void sourceTheTrashRefusedIsNotPutBack_data();
    void sourceTheTrashRefusedIsNotPutBack();
    void damagedJournals_data();
    void damagedJournals();
    void boxesAskAndReport();
    void journalThatCannotBeWrittenDoesNotStopTheRun();
    void renamedFolderIsFollowed_data();
    void renamedFolderIsFollowed();
    void copyLeftAsideByAKilledUndo_data();
    void linkAndItsTargetInOneRun_data();
    void linkAndItsTargetInOneRun();
    void copyLeftAsideByAKilledUndo();
    void onlyTheLastRunsAreKept_data();
    void onlyTheLastRunsAreKept();
    void undoLeftForLaterIsTakenUpAgain();
    void anotherUndoRunningIsSaidSo();
    void olderTrashedVersionsStay_data();
    void olderTrashedVersionsStay();
    void sourceNamedLikeAnotherFilesCopy();
    void partWrittenBackByAKilledUndo_data();
    void partWrittenBackByAKilledUndo();
    void namesThatAreNotUtf8AreKeptByteForByte();
    void undoActsOnlyInTheFoldersTheRunKnew_data();
    void undoActsOnlyInTheFoldersTheRunKnew();

private:
    WindowFixture m_window{WindowFixture::Home::Process, WindowFixture::Boxes::Scripted};
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<OpenedUrls> m_opened;
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    // Files the sources through the real window: NAME under ROOT, with or without the prefix.
    void file(const QStringList &sources, const QString &name, const QString &root,
              bool prefix = false);
    // Undoes the last run, as rangeur --annuler does once the user said yes.
    kit_Undo::Report undoLast();
    // A run made in a process of its own, killed just before the source of file `killAt`
    // (counted from 1) goes to the trash: a kill, a crash or a session's end.
    void fileAndDie(const QStringList &sources, const QString &name, const QString &root,
                    const QString &killAt);
};

void TestUndo::initTestCase()
{
    WindowFixture::setUpApplication();
}

void TestUndo::init()
{
    m_dir = std::make_unique<QTemporaryDir>(QDir::home().filePath(QStringLiteral("undo-XXXXXX")));
    QVERIFY(m_dir->isValid());
    m_window.init();
    m_opened = std::make_unique<OpenedUrls>();
}

void TestUndo::cleanup()
{
    m_window.cleanup();
    m_opened.reset();
    m_dir.reset();
}

void TestUndo::file(const QStringList &sources, const QString &name, const QString &root,
                    bool prefix)
{
    TForm1 &form = m_window.makeForm(sources);
    form.EDIT_DOSSIER->setText(name);
    form.JvDirectoryEdit1->setDirectory(root);
    form.chk_PREFIX->setChecked(prefix);
    form.chk_OPEN->setChecked(false);
    form.show();
    form.btnOK->click();
    QVERIFY2(!form.isVisible(), "the run ended");
    kit::clearQuitRequest();
}

kit_Undo::Report TestUndo::undoLast()
{
    kit_Undo::Search search = kit_Undo::findLastRun();
    if (search.outcome != kit_Undo::Search::Outcome::Found) {
        qWarning() << "no run to undo:" << int(search.outcome) << search.problem;
        return {};
    }
    return kit_Undo::undo(*search.pending);
}

void TestUndo::fileAndDie(const QStringList &sources, const QString &name, const QString &root,
                          const QString &killAt)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RANGEUR_TEST_APPDIR"), kit_ini::GetAppDir());
    run.setProcessEnvironment(env);
    run.start(QStringLiteral(FILE_THEN_DIE), QStringList{killAt, name, root} + sources);
    QVERIFY(run.waitForFinished(120000));
    QCOMPARE(run.exitStatus(), QProcess::CrashExit);
}

void TestUndo::roundTripPutsEveryByteBack_data()
{
    QTest::addColumn<QString>("killAt"); // empty: the run ends as usual
    QTest::addColumn<bool>("prefix");
    QTest::newRow("a whole run") << QString() << false;
    QTest::newRow("a whole run with the prefix") << QString() << true;
    QTest::newRow("a run killed half-way") << QStringLiteral("40") << false;
    QTest::newRow("a run killed once the trash described a file")
        << QStringLiteral("described:40") << false;
}

void TestUndo::roundTripPutsEveryByteBack()
{
    QFETCH(QString, killAt);
    QFETCH(bool, prefix);
    // Three documents, one of which replaces a file already in the target; many more when the
    // run is killed, so that the copies run ahead of the trash.
    makeFile(path("Scans/facture.pdf"), "the invoice");
    makeFile(path("Scans/Relevé 100% #1.txt"), "the statement");
    makeFile(path("Scans/notes"), "new notes");
    const QString existing = prefix ? "Racine/FACTURES/FACTURES_notes" : "Racine/FACTURES/notes";
    makeFile(path(existing), "the notes that were there");
    makeFile(path("Autres/devis.pdf"), "a quote, not filed");
    QVERIFY(QFile::link(path("Autres/devis.pdf"), path("Scans/lien vers devis")));
    for (int i = 0; !killAt.isEmpty() && i < 200; ++i)
        makeFile(path(QStringLiteral("Scans/n%1.txt").arg(i, 3, 10, QChar(u'0'))),
                 QByteArray::number(i).repeated(500));
    QStringList sources;
    for (const QString &name : QDir(path("Scans")).entryList(QDir::Files | QDir::System))
        sources << path("Scans/" + name);
    const QMap<QString, QByteArray> before = snapshot(m_dir->path());

    if (!killAt.isEmpty()) {
        fileAndDie(sources, QStringLiteral("factures"), path("Racine"), killAt);
        // The copies run at most eight files ahead of the trash, beside the file being trashed:
        // a run ended half-way leaves few files in both places, never the rest of the run.
        const QStringList left = QDir(path("Scans")).entryList(QDir::Files | QDir::System);
        const QStringList filed = QDir(path("Racine/FACTURES")).entryList(QDir::Files);
        qsizetype twice = 0;
        for (const QString &name : left)
            twice += filed.contains(name) && name != QLatin1String("notes") ? 1 : 0;
        QVERIFY2(twice <= 9, qPrintable(QString::number(twice) + " files in both places"));
    } else {
        file(sources, QStringLiteral("factures"), path("Racine"), prefix);
    }
    QVERIFY2(snapshot(m_dir->path()) != before, "the run moved files");
    if (killAt.isEmpty()) {
        // Counts of one and of several, each worded as its count asks.
        const QString question = kit_Undo::question(kit_Undo::findLastRun().pending->run);
        QVERIFY2(question.contains("\n4 fichiers remis dans " + path("Scans/") +
                                   "\n1 fichier remplacé remis dans " + path("Racine/FACTURES/") +
                                   "\nLeurs copies retirées de "),
                 qPrintable(question));
    }

    const kit_Undo::Report report = undoLast();
    QVERIFY2(report.notPutBack.isEmpty(), qPrintable(report.notPutBack.join(u'\n')));
    if (killAt.isEmpty())
        QVERIFY2(kit_Undo::reportText(report).startsWith("4 fichiers remis en place."),
                 qPrintable(kit_Undo::reportText(report)));
    const QMap<QString, QByteArray> after = snapshot(m_dir->path());
    QVERIFY2(after == before, qPrintable(describe(after) + "\n!=\n" + describe(before)));
    QVERIFY2(QFileInfo(path("Scans/lien vers devis")).isSymLink(), "the link came back as one");
    QString error;
    QCOMPARE(trashedFrom(m_dir->path(), &error), QStringList());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The target existed before (it held the replaced file): it stays, holding that file only.
    QCOMPARE(QDir(path("Racine/FACTURES")).entryList(QDir::Files),
             QStringList{QFileInfo(existing).fileName()});
    QCOMPARE(kit_Undo::findLastRun().outcome, kit_Undo::Search::Outcome::Nothing);
}

void TestUndo::refusalsLoseNothing_data()
{
    QTest::addColumn<QString>("meddling");
    QTest::addColumn<int>("putBack");
    QTest::addColumn<QString>("reported"); // in the report's text
    QTest::newRow("copy edited since") << "edit copy" << 1 << "la copie a été modifiée";
    QTest::newRow("original path taken") << "take path" << 0 << "un autre fichier porte";
    QTest::newRow("trash emptied") << "empty trash" << 0 << "introuvable dans la corbeille";
    // Read as it was, the pipe held the undo up for good.
    QTest::newRow("info file replaced by a pipe")
        << "pipe for info" << 0 << "introuvable dans la corbeille";
    // A run killed on exFAT once it held the entry's name empty, before the rename onto it.
    QTest::newRow("an empty name held in the trash by a killed run")
        << "reservation" << 0 << "1 fichier était déjà à sa place";
    QTest::newRow("source restored by hand already")
        << "restore by hand" << 0
        << "1 fichier était déjà à sa place : remis avant cette annulation.";
    QTest::newRow("folder holding a new file") << "new file" << 1 << "n'est pas vide";
}

void TestUndo::refusalsLoseNothing()
{
    QFETCH(QString, meddling);
    QFETCH(int, putBack);
    QFETCH(QString, reported);
    const QString source = path("in/doc.txt");
    makeFile(source, "original");
    file({source}, QStringLiteral("F"), path("out"));
    const QString copy = path("out/F/doc.txt");
    const QString trashed = trashedEntryFor(source);
    QVERIFY(!trashed.isEmpty());
    const QString info = trashFolder() + "/info/" + QFileInfo(trashed).fileName() + ".trashinfo";
    // The trash is the whole test's: a pipe left there would hold up the next rows' readers.
    const auto noPipeLeft = qScopeGuard([&] {
        if (meddling == "pipe for info")
            QFile::remove(info);
    });

    if (meddling == "edit copy") {
        QFile f(copy);
        QVERIFY(f.open(QIODevice::Append));
        f.write(" and an edit");
    } else if (meddling == "take path") {
        makeFile(source, "a newer file under the same name");
    } else if (meddling == "empty trash") {
        QVERIFY(QFile::remove(trashed) && QFile::remove(info));
    } else if (meddling == "restore by hand") {
        QVERIFY(QFile::rename(trashed, source) && QFile::remove(info));
    } else if (meddling == "reservation") {
        QVERIFY(QFile::rename(trashed, source));
        makeFile(trashed, "");
    } else if (meddling == "pipe for info") {
        QVERIFY(QFile::remove(info));
        QCOMPARE(::mkfifo(QFile::encodeName(info).constData(), 0600), 0);
    } else if (meddling == "new file") {
        makeFile(path("out/F/added later.txt"), "new");
    }

    const kit_Undo::Report report = undoLast();
    QCOMPARE(report.putBack, putBack);
    const QString text = kit_Undo::reportText(report);
    if (reported.isEmpty())
        QVERIFY2(report.notPutBack.isEmpty() && report.notes.isEmpty(), qPrintable(text));
    else
        QVERIFY2(text.contains(reported), qPrintable(text));

    // Every version of the file is in place or in the trash.
    if (meddling == "edit copy") {
        QCOMPARE(readAll(source), QByteArray("original"));
        QCOMPARE(readAll(copy), QByteArray("original and an edit"));
    } else if (meddling == "take path") {
        QCOMPARE(readAll(source), QByteArray("a newer file under the same name"));
        QCOMPARE(readAll(trashed), QByteArray("original"));
        QCOMPARE(readAll(copy), QByteArray("original")); // its original is not back: it stays
    } else if (meddling == "empty trash") {
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(readAll(copy), QByteArray("original")); // now the only version there is
    } else if (meddling == "pipe for info") {
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(readAll(trashed), QByteArray("original"));
        QCOMPARE(readAll(copy), QByteArray("original"));
    } else {
        QCOMPARE(readAll(source), QByteArray("original"));
        QVERIFY(!QFileInfo::exists(copy));
        QCOMPARE(QFileInfo::exists(path("out/F")), meddling == "new file");
        QVERIFY2(!QFileInfo::exists(trashed) && !QFileInfo::exists(info),
                 "nothing of the file is left in the trash");
    }
    if (meddling == "new file")
        QCOMPARE(readAll(path("out/F/added later.txt")), QByteArray("new"));
}

void TestUndo::racesDuringTheUndoLoseNothing_data()
{
    // Where the files are: "exfat", exFAT through FUSE (no RENAME_NOREPLACE, no hard links);
    // "tmpfs", the target on a file system that has no trash; otherwise the home's.
    QTest::addColumn<QString>("where");
    QTest::addColumn<kit_FILE::Step>("step");
    QTest::addColumn<QString>("act");
    QTest::addColumn<QString>("reported");
    const QString taken = QStringLiteral("un autre fichier porte");
    const QString notRemoved = QStringLiteral("n'a pas pu être retirée");
    const QString trashedOpen = QStringLiteral(
        "la copie était ouverte par un autre programme ; elle est dans la corbeille");
    for (const QString where : {"", "exfat"}) {
        const char *on = where.isEmpty() ? "" : ", on exFAT";
        QTest::addRow("a file recreated at the original path%s", on)
            << where << kit_FILE::Step::EntryComingBack << "recreate" << taken;
        QTest::addRow("the copy saved over by an editor%s", on)
            << where << kit_FILE::Step::CopyLookedAt << "save over" << notRemoved;
        QTest::addRow("the copy written in place%s", on)
            << where << kit_FILE::Step::CopyLookedAt << "write in place" << notRemoved;
        QTest::addRow("the copy held open by a writer%s", on)
            << where << kit_FILE::Step::CopyLookedAt << "hold open"
            << (where.isEmpty() ? trashedOpen : QStringLiteral("elle est dans la corbeille"));
        QTest::addRow("an editor's save landing on the copy once it is held%s", on)
            << where << kit_FILE::Step::CopyHeld << "save over" << notRemoved;
    }
    // What comes back must be what was found in the trash, or it goes back there.
    QTest::newRow("another file put at the trash entry's name")
        << "" << kit_FILE::Step::EntryComingBack << "swap entry"
        << "impossible de le remettre en place";
    // Its open waits for the lease to be given up, and would then find the copy gone.
    QTest::newRow("another process opening the copy once it is held")
        << "" << kit_FILE::Step::CopyHeld << "hold open elsewhere" << trashedOpen;
    // It opens the name the copy is aside under just before the copy goes: what it writes
    // then must not go into a file without a name.
    QTest::newRow("another process writing the copy as it goes")
        << "" << kit_FILE::Step::CopyAside << "write aside"
        << "la copie était ouverte par un autre programme ; elle est gardée";
    QTest::newRow("the copy held open by another process")
        << "" << kit_FILE::Step::CopyLookedAt << "hold open elsewhere" << trashedOpen;
    QTest::newRow("the copy held open by a writer, where no trash takes it")
        << "tmpfs" << kit_FILE::Step::CopyLookedAt << "hold open"
        << "la copie était ouverte par un autre programme ; elle est gardée";
    QTest::newRow("nothing in the way, on exFAT")
        << "exfat" << kit_FILE::Step::CopyLookedAt << "none"
        << "1 fichier remis en place.";
    // Where a rename cannot refuse a taken name, the name is held by an empty file first.
    QTest::newRow("a file saved over the name reserved for the original, on exFAT")
        << "exfat" << kit_FILE::Step::NameReserved << "save over reserved" << taken;
}

void TestUndo::racesDuringTheUndoLoseNothing()
{
    QFETCH(QString, where);
    QFETCH(kit_FILE::Step, step);
    QFETCH(QString, act);
    QFETCH(QString, reported);
    std::unique_ptr<FuseExfat> disk;
    std::unique_ptr<Tmpfs> shelf;
    if (where == "exfat") {
        disk = std::make_unique<FuseExfat>(path("disk"), 16 << 20);
        if (!disk->isMounted())
            QSKIP(qPrintable(disk->errorText()));
    } else if (where == "tmpfs") {
        shelf = std::make_unique<Tmpfs>(path("shelf"), "size=1m");
        if (!shelf->isMounted())
            QSKIP(qPrintable(shelf->errorText()));
    }
    const QString top = disk ? path("disk") : m_dir->path();
    const QString target = (shelf ? path("shelf") : top) + "/out";
    const QString source = top + "/in/doc.txt";
    const QString copy = target + "/F/doc.txt";
    makeFile(source, "original");
    file({source}, QStringLiteral("F"), target);
    QVERIFY(QFileInfo::exists(copy) && !QFileInfo::exists(source));

    QFile writer(copy);
    QProcess elsewhere;
    const QString entry = trashedEntryFor(source);
    const auto saveOver = [](const QString &name, const QByteArray &content) {
        const QString saved = QFileInfo(name).dir().filePath(".saving");
        makeFile(saved, content);
        return ::rename(QFile::encodeName(saved).constData(), QFile::encodeName(name).constData());
    };
    bool acted = false;
    kit_FILE::setTestSeams({[&](kit_FILE::Step reached) {
        if (reached != step || acted)
            return;
        acted = true;
        if (act == "recreate") {
            makeFile(source, "recreated");
        } else if (act == "swap entry") {
            QFile::rename(entry, entry + ".moved");
            makeFile(entry, "another file");
        } else if (act == "save over") {
            saveOver(copy, "saved by an editor");
        } else if (act == "save over reserved") {
            saveOver(source, "recreated");
        } else if (act == "write in place") {
            QFile f(copy);
            if (f.open(QIODevice::Append))
                f.write(" written in place");
            f.close();
            f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
        } else if (act == "none") {
        } else if (act == "hold open") {
            writer.open(QIODevice::Append);
        } else if (act == "write aside") {
            const QStringList aside =
                QDir(target + "/F")
                    .entryList({".rangeur-undo-*"}, QDir::Files | QDir::Hidden | QDir::System);
            if (aside.size() != 1)
                return;
            // It waits in its open until the undo lets go of the copy, then writes and closes.
            elsewhere.start(QStringLiteral("sh"),
                            {"-c", "printf ' from elsewhere' >>\"$0\"", target + "/F/" + aside[0]});
            if (!leaseBreaking())
                qWarning() << "the writer did not come to the copy";
        } else {
            // A shell that opens the copy for writing, then writes what it is sent.
            elsewhere.start(QStringLiteral("sh"),
                            {"-c",
                             "exec 3>>\"$0\" && echo open && IFS= read -r line && "
                             "printf %s \"$line\" >&3",
                             copy});
            if (step == kit_FILE::Step::CopyHeld ? !leaseBreaking()
                                                 : !elsewhere.waitForReadyRead(10000))
                qWarning() << "the writer did not come to the copy";
        }
    }});
    const kit_Undo::Report report = undoLast();
    kit_FILE::setTestSeams();
    QVERIFY(acted);
    const QString text = kit_Undo::reportText(report);
    QVERIFY2(text.contains(reported), qPrintable(text));

    // The writer goes on writing after the undo, wherever the copy is now.
    QByteArray written = "original";
    if (act == "hold open") {
        QVERIFY(writer.isOpen());
        QVERIFY(writer.write(" and more") == 9 && writer.flush());
        writer.close();
        written += " and more";
    } else if (act == "write aside") {
        QVERIFY(elsewhere.waitForFinished(10000));
        QCOMPARE(elsewhere.exitCode(), 0);
        written += " from elsewhere";
    } else if (act == "hold open elsewhere") {
        elsewhere.write(" from elsewhere\n");
        elsewhere.closeWriteChannel();
        QVERIFY(elsewhere.waitForFinished(10000));
        QCOMPARE(elsewhere.exitCode(), 0);
        written += " from elsewhere";
    }

    // Every version of every file is somewhere: in place, in a trash, or kept.
    QList<QByteArray> versions{written};
    if (act == "recreate" || act == "save over reserved") {
        versions << "recreated";
        QCOMPARE(readAll(source), QByteArray("recreated"));
        QCOMPARE(readAll(copy), QByteArray("original")); // its original is not back: it stays
    } else if (act == "swap entry") {
        versions << "another file";
        QVERIFY2(!QFileInfo::exists(source), "nothing but the source comes back to its place");
        QCOMPARE(readAll(entry), QByteArray("another file"));
        QCOMPARE(readAll(copy), QByteArray("original"));
        QCOMPARE(report.putBack, 0);
    } else if (act == "save over") {
        versions << "saved by an editor";
        QCOMPARE(readAll(source), QByteArray("original"));
        QCOMPARE(readAll(copy), QByteArray("saved by an editor"));
    } else if (act == "write in place") {
        versions = {"original", "original written in place"};
        QCOMPARE(readAll(source), QByteArray("original"));
        QCOMPARE(readAll(copy), QByteArray("original written in place"));
    } else if (act == "none") {
        QVERIFY2(report.notPutBack.isEmpty() && report.notes.isEmpty(), qPrintable(text));
        QCOMPARE(readAll(source), QByteArray("original"));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(exfatTrashedEntries(top, copy), QStringList());
    } else if (shelf || act == "write aside") {
        QCOMPARE(readAll(source), QByteArray("original"));
        QCOMPARE(readAll(copy), written); // no trash takes it: it stays where it was
    } else {
        QCOMPARE(readAll(source), QByteArray("original"));
        QVERIFY2(!QFileInfo::exists(copy), "the copy left its place for the trash");
        const QStringList trashed = trashedEntriesFor(copy) + exfatTrashedEntries(top, copy);
        QCOMPARE(trashed.size(), 1);
        QCOMPARE(readAll(trashed[0]), written);
    }
    QSet<QByteArray> found;
    for (const QString &folder : {m_dir->path(), trashFolder()}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found.insert(QCryptographicHash::hash(readAll(it.next()), QCryptographicHash::Sha256));
    }
    for (const QByteArray &version : versions)
        QVERIFY2(found.contains(QCryptographicHash::hash(version, QCryptographicHash::Sha256)),
                 version.constData());
    // Nothing is left aside under a name of the undo's own.
    QCOMPARE(QDir(target + "/F").entryList(QDir::Files | QDir::Hidden).filter(".rangeur-undo-"),
             QStringList());
}

void TestUndo::anotherFileGivenTheSourcesInodeIsNotTheSource_data()
{
    QTest::addColumn<QString>("meddling");
    QTest::addColumn<QString>("reported");
    // Once the trash is emptied, its inode goes to the next file made: at the source's place, or
    // in the trash under the entry's name. The journal is made to name that inode, as the file
    // system would have it.
    QTest::newRow("a new file at its place, of another size") << "new file"
                                                              << "n'est plus l'original";
    QTest::newRow("a new file at its place, of another time") << "new file same size"
                                                              << "n'est plus l'original";
    // Same size and time to the nanosecond: only its bytes tell it from the source.
    QTest::newRow("a new file at its place, of the same size and time")
        << "new file same size and time"
        << "n'a pas le même contenu que sa copie";
    QTest::newRow("a new file at its place, trashed in its turn")
        << "new file trashed"
        << "introuvable dans la corbeille";
    // Same size and time even: only its info file tells it from the source.
    QTest::newRow("a file trashed from elsewhere, under the entry's name")
        << "unrelated file trashed"
        << "introuvable dans la corbeille";
}

void TestUndo::anotherFileGivenTheSourcesInodeIsNotTheSource()
{
    QFETCH(QString, meddling);
    QFETCH(QString, reported);
    const QString source = path("in/doc.txt");
    const QString copy = path("out/F/doc.txt");
    makeFile(source, "original");
    file({source}, QStringLiteral("F"), path("out"));
    const QString entry = trashedEntryFor(source);
    QVERIFY(!entry.isEmpty());
    const QString info = trashFolder() + "/info/" + QFileInfo(entry).fileName() + ".trashinfo";
    QVERIFY(QFile::remove(entry) && QFile::remove(info));

    QString impostor = source; // where the file given the inode ends up
    QByteArray content = "a new document";
    if (meddling == "new file same size") {
        content = "ORIGINAL";
        makeFile(source, content, 0644, 981173106 + 60);
    } else if (meddling == "new file same size and time") {
        content = "ORIGINAL";
        makeFile(source, content);
    } else if (meddling == "unrelated file trashed") {
        content = "unrelated";
        makeFile(path("elsewhere/doc.txt"), content);
        QVERIFY(kit_FILE::SendToRecycleBin(path("elsewhere/doc.txt")));
        impostor = trashedEntryFor(path("elsewhere/doc.txt"));
        QCOMPARE(impostor, entry); // the name the run wrote down
    } else {
        makeFile(source, content);
    }
    if (meddling == "new file trashed") {
        QVERIFY(kit_FILE::SendToRecycleBin(source));
        impostor = trashedEntryFor(source);
    }
    QVERIFY(!impostor.isEmpty());
    journalTrashed(kit_Journal::toJournal(identityOf(impostor)),
                   meddling == "unrelated file trashed");
    const QString impostorInfo =
        trashFolder() + "/info/" + QFileInfo(impostor).fileName() + ".trashinfo";
    const bool inTrash = impostor != source;

    const QSet<QByteArray> versions = versionsUnder({m_dir->path(), trashFolder()});
    const kit_Undo::Report report = undoLast();
    const QString text = kit_Undo::reportText(report);
    QCOMPARE(report.putBack, 0);
    QVERIFY2(text.startsWith("0 fichier remis en place."), qPrintable(text));
    QVERIFY2(text.contains(source + " : ") && text.contains(reported) &&
                 text.contains("sa copie " + copy + " est gardée"),
             qPrintable(text));
    QVERIFY(versionsUnder({m_dir->path(), trashFolder()}).contains(versions));
    QCOMPARE(readAll(copy), QByteArray("original"));
    QCOMPARE(readAll(impostor), content);
    QCOMPARE(QFileInfo::exists(source), !inTrash);
    if (inTrash)
        QVERIFY2(QFileInfo::exists(impostorInfo), "still described in the trash");
}

void TestUndo::repeatedUndoLeavesWhatIsBackAlone()
{
    const QStringList sources{path("in/1.txt"), path("in/2.txt")};
    makeFile(sources[0], "one");
    makeFile(sources[1], "two");
    file(sources, QStringLiteral("F"), path("out"));
    const QString journal = kit_Journal::journalPaths().value(0);
    QFile f(journal);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    f.close();
    const QString entry = trashedEntryFor(sources[1]);
    const QString info = trashFolder() + "/info/" + QFileInfo(entry).fileName() + ".trashinfo";
    QByteArray infoText = readAll(info);
    const kit_Undo::Report first = undoLast();
    QCOMPARE(first.putBack, 2);
    const ino_t inode = inodeOf(sources[0]);

    // As if the first undo had been killed after putting the files back, before it wrote its
    // progress, and after moving one entry back but before removing its description.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(written);
    f.close();
    QFile left(info);
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.write(infoText);
    left.close();
    makeFile(path("in/1.txt.note"), "a file of the user's, beside");

    const kit_Undo::Report second = undoLast();
    QVERIFY2(second.notPutBack.isEmpty(), qPrintable(second.notPutBack.join(u'\n')));
    // Back already: named apart, not counted as put back by this undo.
    QCOMPARE(second.putBack, 0);
    QCOMPARE(second.alreadyInPlace, 2);
    QCOMPARE(inodeOf(sources[0]), inode); // left alone, not moved again
    QCOMPARE(readAll(sources[0]), QByteArray("one"));
    QCOMPARE(readAll(sources[1]), QByteArray("two"));
    QVERIFY2(!QFileInfo::exists(info), "the description left behind is removed");
    QString error;
    QCOMPARE(trashedFrom(m_dir->path(), &error), QStringList());
    QCOMPARE(kit_Undo::findLastRun().outcome, kit_Undo::Search::Outcome::Nothing);
}

// The run writes down where each source went in the trash; the undo takes it from there, so it
// finds an entry even when the trash no longer describes it (its info file lost).
void TestUndo::entriesWrittenDownComeBackWithoutTheirInfoFiles()
{
    const QStringList names{QStringLiteral("lettre.odt"), QStringLiteral("photo 1%.jpg")};
    QStringList sources;
    for (const QString &name : names) {
        makeFile(path("Scans/" + name), name.toUtf8());
        sources << path("Scans/" + name);
    }
    const ino_t firstInode = inodeOf(sources[0]);
    file(sources, QStringLiteral("courrier"), path("Racine"));

    QFile journal(kit_Journal::journalPaths().value(0));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const std::optional<kit::RunSummary> run =
        kit::summariseRun(kit::readJournal(journal.readAll()));
    QVERIFY(run);
    QCOMPARE(run->files.size(), names.size());
    for (const kit::RunSummary::File &filed : run->files) {
        const QString entry = filed.trashEntry;
        QVERIFY2(entry.contains("/Trash/files/"), qPrintable(entry));
        QCOMPARE(QFileInfo(entry).size(), QFileInfo(filed.destination).size());
        if (filed.source == sources[0])
            QCOMPARE(inodeOf(entry), firstInode);
        const QString info = entry.section(QStringLiteral("/files/"), 0, -2) +
                             QStringLiteral("/info/") + QFileInfo(entry).fileName() +
                             QStringLiteral(".trashinfo");
        QVERIFY2(QFile::remove(info), qPrintable(info));
    }

    const kit_Undo::Report report = undoLast();
    QVERIFY2(report.notPutBack.isEmpty(), qPrintable(report.notPutBack.join(u'\n')));
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(readAll(sources[i]), names[i].toUtf8());
}

void TestUndo::fileOnAnotherFileSystemComesBack()
{
    if (!privateMountsAvailable())
        QSKIP("mounting is not allowed here");
    // GIO makes no trash on tmpfs: a real file system in a file, mounted in this process's
    // private mount namespace.
    const QString image = path("disk.img");
    const QString mountPoint = path("disk");
    QDir().mkpath(mountPoint);
    {
        QFile f(image);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(32 << 20));
    }
    if (QProcess::execute(QStringLiteral("mkfs.ext4"), {"-q", "-F", image}) != 0)
        QSKIP("mkfs.ext4 is missing");
    if (QProcess::execute(QStringLiteral("mount"), {"-o", "loop", image, mountPoint}) != 0)
        QSKIP("no loop device can be mounted here");
    const auto unmount = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("umount"), {"-l", mountPoint});
    });
    const QString source = mountPoint + "/docs/rapport.odt";
    makeFile(source, "on another file system");
    QVERIFY(QStorageInfo(source).device() != QStorageInfo(QDir::homePath()).device());

    file({source}, QStringLiteral("F"), path("out"));
    QVERIFY2(!QFileInfo::exists(source), "the source went to the trash");
    QVERIFY2(QFileInfo(mountPoint + "/.Trash-" + QString::number(::getuid())).isDir(),
             "in the trash at the top of its own file system");

    const kit_Undo::Report report = undoLast();
    QVERIFY2(report.notPutBack.isEmpty(), qPrintable(report.notPutBack.join(u'\n')));
    QCOMPARE(readAll(source), QByteArray("on another file system"));
    QVERIFY(!QFileInfo::exists(path("out/F")));
    QCOMPARE(QDir(mountPoint + "/.Trash-" + QString::number(::getuid()) + "/files")
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void TestUndo::sourceTheTrashRefusedIsNotPutBack_data()
{
    QTest::addColumn<QString>("meddling");
    QTest::addColumn<int>("neverLeft");
    QTest::addColumn<QString>("reported"); // in the report's text
    QTest::newRow("left as the run left it")
        << "none" << 1 << "1 fichier déjà en place : la corbeille l'avait refusé.";
    // Told it was there twice, the user removed the original: the copy is the one left.
    QTest::newRow("the original removed since")
        << "remove original" << 0 << "l'original n'est plus à sa place";
    QTest::newRow("the copy edited since") << "edit copy" << 1 << "la copie a été modifiée";
}

// A run in which the trash refused one source (on a file system without one): the undo puts the
// other file back, and of the refused one removes only its unchanged copy, never counting it as
// put back.
void TestUndo::sourceTheTrashRefusedIsNotPutBack()
{
    QFETCH(QString, meddling);
    QFETCH(int, neverLeft);
    QFETCH(QString, reported);
    Tmpfs shelf(path("shelf"), "size=1m");
    if (!shelf.isMounted())
        QSKIP(qPrintable(shelf.errorText()));
    const QString moved = path("in/a.txt");
    const QString refused = path("shelf/b.txt");
    makeFile(moved, "a");
    makeFile(refused, "b");
    file({moved, refused}, QStringLiteral("F"), path("out"));
    const QString copy = path("out/F/b.txt");
    QVERIFY2(!QFileInfo::exists(moved) && QFileInfo::exists(refused),
             "the trash took the first file and refused the one on a tmpfs");
    QCOMPARE(m_window.boxes().shown.size(), 1); // the refusal, reported by the run
    {
        // The question promises only the file that went to the trash.
        const kit_Undo::Search search = kit_Undo::findLastRun();
        QVERIFY(search.pending);
        const QString question = kit_Undo::question(search.pending->run);
        QVERIFY2(question.contains("\n1 fichier remis dans " + path("in/") + '\n'),
                 qPrintable(question));
    }

    if (meddling == "remove original") {
        QVERIFY(QFile::remove(refused));
    } else if (meddling == "edit copy") {
        QFile f(copy);
        QVERIFY(f.open(QIODevice::Append));
        f.write(" edited");
    }
    const kit_Undo::Report report = undoLast();
    const QString text = kit_Undo::reportText(report);
    QCOMPARE(report.putBack, 1);
    QCOMPARE(report.neverLeft, neverLeft);
    QVERIFY2(text.startsWith("1 fichier remis en place."), qPrintable(text));
    QVERIFY2(text.contains(reported), qPrintable(text));
    QCOMPARE(readAll(moved), QByteArray("a"));
    QVERIFY(!QFileInfo::exists(path("out/F/a.txt")));
    if (meddling == "none") {
        QVERIFY2(report.notPutBack.isEmpty(), qPrintable(text));
        QCOMPARE(readAll(refused), QByteArray("b"));
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY2(!QFileInfo::exists(path("out/F")), "the folder the run made is removed");
    } else if (meddling == "remove original") {
        QCOMPARE(readAll(copy), QByteArray("b")); // now the only version there is
    } else {
        QCOMPARE(readAll(refused), QByteArray("b"));
        QCOMPARE(readAll(copy), QByteArray("b edited"));
    }
    QString error;
    QCOMPARE(trashedFrom(m_dir->path(), &error), QStringList());
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestUndo::damagedJournals_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("outcome");
    QTest::newRow("truncated") << "truncated" << int(kit_Undo::Search::Outcome::Found);
    QTest::newRow("garbage") << "garbage" << int(kit_Undo::Search::Outcome::Unreadable);
    QTest::newRow("a folder in its place")
        << "folder" << int(kit_Undo::Search::Outcome::Unreadable);
    QTest::newRow("empty") << "empty" << int(kit_Undo::Search::Outcome::Unreadable);
    QTest::newRow("empty, still locked by the run making it")
        << "locked" << int(kit_Undo::Search::Outcome::Busy);
}

void TestUndo::damagedJournals()
{
    QFETCH(QString, damage);
    QFETCH(int, outcome);
    // An older run, then the run whose journal is damaged.
    makeFile(path("in/old.txt"), "old");
    file({path("in/old.txt")}, QStringLiteral("OLD"), path("out"));
    QTest::qWait(5); // journals are named by the millisecond
    const QStringList sources{path("in/1.txt"), path("in/2.txt"), path("in/3.txt")};
    for (const QString &s : sources)
        makeFile(s, s.toUtf8());
    file(sources, QStringLiteral("NEW"), path("out"));
    const QString journal = kit_Journal::journalPaths().value(0);
    QFile f(journal);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    f.close();
    if (damage == "truncated") {
        QVERIFY(f.resize(text.size() - 10));
    } else if (damage == "garbage") {
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        static const char garbage[] = "\x7f"
                                      "ELF\x02\x01\x01\0\0garbage\nrun x y\n";
        f.write(garbage, sizeof garbage - 1);
        f.close();
    } else if (damage == "folder") {
        QVERIFY(QFile::remove(journal));
        QVERIFY(QDir().mkpath(journal));
    } else if (damage == "empty" || damage == "locked") {
        QVERIFY(f.resize(0));
    }
    QFile maker(journal);
    if (damage == "locked") {
        QVERIFY(maker.open(QIODevice::ReadWrite));
        QCOMPARE(::flock(maker.handle(), LOCK_EX | LOCK_NB), 0);
    }

    kit_Undo::Search search = kit_Undo::findLastRun();
    QCOMPARE(int(search.outcome), outcome);
    if (damage == "locked") {
        // Never taken for damaged while another process holds it.
        QVERIFY(QFileInfo::exists(journal));
        QVERIFY(!QFileInfo::exists(journal + ".illisible"));
        return;
    }
    if (search.outcome == kit_Undo::Search::Outcome::Found) {
        // What is whole is undone; the torn last record's file is reported as not undoable.
        const kit_Undo::Report report = kit_Undo::undo(*search.pending);
        QVERIFY2(kit_Undo::reportText(report).contains("endommagé"),
                 qPrintable(kit_Undo::reportText(report)));
        QCOMPARE(readAll(sources[0]), sources[0].toUtf8());
        QCOMPARE(readAll(sources[1]), sources[1].toUtf8());
        // The torn line announced the last file's trash: the file is found there all the same.
        QCOMPARE(readAll(sources[2]), sources[2].toUtf8());
        QVERIFY2(!kit_Undo::reportText(report).contains("a changé"),
                 qPrintable(kit_Undo::reportText(report)));
    } else {
        QVERIFY(!search.problem.isEmpty());
        // Set aside: the next undo offers the run before it.
        QVERIFY(QFileInfo::exists(journal + ".illisible"));
        kit_Undo::Search next = kit_Undo::findLastRun();
        QCOMPARE(next.outcome, kit_Undo::Search::Outcome::Found);
        QCOMPARE(next.pending->run.target, path("out/OLD/"));
    }
}

void TestUndo::boxesAskAndReport()
{
    ScriptedDialogs &boxes = m_window.boxes();
    boxes.answers = {TModalResult::mrOk};
    runUndo(*qApp);
    QCOMPARE(boxes.texts(), QStringList{"Aucun rangement à annuler"});

    makeFile(path("in/a.txt"), "a");
    makeFile(path("in/b.txt"), "b");
    file({path("in/a.txt")}, QStringLiteral("first"), path("out"));
    QTest::qWait(5);
    file({path("in/b.txt")}, QStringLiteral("second"), path("out"));

    // Non changes nothing; Oui undoes the last run, and the next undo the run before it.
    boxes.shown.clear();
    boxes.answers = {TModalResult::mrNo};
    runUndo(*qApp);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].buttons,
             kit_Dialogs::TMsgDlgButtons(kit_Dialogs::mbYes) | kit_Dialogs::mbNo);
    QCOMPARE(boxes.shown[0].defaultButton, kit_Dialogs::mbYes);
    QVERIFY2(
        QRegularExpression("^Annuler le rangement du \\d\\d/\\d\\d/\\d{4} à \\d\\d:\\d\\d \\?\n\n"
                           "1 fichier remis dans .*/in/\nSa copie retirée de .*/out/SECOND/\n")
            .match(boxes.shown[0].text)
            .hasMatch(),
        qPrintable(boxes.shown[0].text));
    QVERIFY2(boxes.shown[0].text.contains("Dossier SECOND retiré s'il est vide"),
             qPrintable(boxes.shown[0].text));
    QVERIFY(!QFileInfo::exists(path("in/b.txt")));

    for (const char *name : {"b.txt", "a.txt"}) {
        const QString folder = path(name == QByteArray("b.txt") ? "out/SECOND" : "out/FIRST");
        boxes.shown.clear();
        boxes.answers = {TModalResult::mrYes, TModalResult::mrOk};
        runUndo(*qApp);
        QCOMPARE(boxes.shown.size(), 2);
        // The first run made "out" too: both go, the innermost first.
        QVERIFY2(boxes.shown[1].text.startsWith(
                     QStringLiteral("1 fichier remis en place.\nDossier %1 retiré.").arg(folder)),
                 qPrintable(boxes.shown[1].text));
        QCOMPARE(boxes.shown[1].buttons, kit_Dialogs::TMsgDlgButtons(kit_Dialogs::mbOK));
        QCOMPARE(readAll(path(QStringLiteral("in/") + name)), QByteArray(name, 1));
    }
    QVERIFY(!QFileInfo::exists(path("out/FIRST")) && !QFileInfo::exists(path("out/SECOND")));
}

void TestUndo::journalThatCannotBeWrittenDoesNotStopTheRun()
{
    // The journals' folder cannot be made: a file holds its name.
    QDir().mkpath(kit_ini::GetAppDir());
    makeFile(kit_Journal::folder().chopped(1), "in the way");
    makeFile(path("in/a.txt"), "a");
    m_window.boxes().answers = {TModalResult::mrOk};
    file({path("in/a.txt")}, QStringLiteral("F"), path("out"));
    QCOMPARE(readAll(path("out/F/a.txt")), QByteArray("a"));
    QVERIFY(!QFileInfo::exists(path("in/a.txt")));
    QCOMPARE(m_window.boxes().shown.size(), 1);
    const QString text = m_window.boxes().shown[0].text;
    QVERIFY2(text.startsWith("Impossible d'écrire le journal"), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(
                 "\r\n\r\n(un fichier se trouve là où le chemin demande un dossier)")),
             qPrintable(text));
}

void TestUndo::renamedFolderIsFollowed_data()
{
    QTest::addColumn<bool>("existedBefore"); // the target was there before the run
    QTest::newRow("a folder the run made") << false;
    QTest::newRow("a folder that was there before") << true;
}

void TestUndo::renamedFolderIsFollowed()
{
    QFETCH(bool, existedBefore);
    const QStringList sources{path("in/a.txt"), path("in/b.txt")};
    for (const QString &source : sources)
        makeFile(source, source.toUtf8());
    if (existedBefore)
        makeFile(path("out/F/kept.txt"), "the user's");
    file(sources, QStringLiteral("F"), path("out"));
    QVERIFY(QDir().rename(path("out/F"), path("out/Renamed")));

    const kit_Undo::Report report = undoLast();
    QCOMPARE(report.putBack, 2);
    for (const QString &source : sources)
        QCOMPARE(readAll(source), source.toUtf8());
    if (existedBefore) {
        QCOMPARE(QDir(path("out/Renamed")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"kept.txt"});
    } else {
        QVERIFY2(!QFileInfo::exists(path("out/Renamed")), "its copies went, and then the folder");
    }
    QVERIFY2(kit_Undo::reportText(report).contains(path("out/Renamed")),
             qPrintable(kit_Undo::reportText(report)));
}

void TestUndo::copyLeftAsideByAKilledUndo_data()
{
    QTest::addColumn<bool>("nameTaken"); // a new file took the copy's name since
    // Killed before the copy was renamed onto the name it held empty, where a rename cannot
    // refuse a taken name (exFAT): the copy never left.
    QTest::addColumn<bool>("onlyReserved");
    QTest::newRow("its name free") << false << false;
    QTest::newRow("its name taken by a new file") << true << false;
    QTest::newRow("only the name aside held, empty") << false << true;
}

// An undo killed once it had taken a copy aside, before it removed it: the next one finds the
// copy by the name the journal gave, and neither loses it nor leaves it hidden without a word.
void TestUndo::copyLeftAsideByAKilledUndo()
{
    QFETCH(bool, nameTaken);
    QFETCH(bool, onlyReserved);
    const QString source = path("in/doc.txt");
    const QString copy = path("out/F/doc.txt");
    makeFile(source, "original");
    file({source}, QStringLiteral("F"), path("out"));

    const int number = lastRunsFileNumber();
    QVERIFY(appendToLastJournal({undoneByAKilledUndo()}));
    const QString aside = path("out/F/.rangeur-undo-killed-") + QString::number(number);
    if (onlyReserved)
        makeFile(aside, "");
    else
        QVERIFY(QFile::rename(copy, aside));
    if (nameTaken)
        makeFile(copy, "a new file");

    const kit_Undo::Report report = undoLast();
    const QString text = kit_Undo::reportText(report);
    QCOMPARE(report.putBack, 1);
    QCOMPARE(readAll(source), QByteArray("original"));
    if (onlyReserved) {
        QVERIFY2(report.notPutBack.isEmpty(), qPrintable(text));
        QVERIFY(!QFileInfo::exists(copy) && !QFileInfo::exists(aside));
    } else if (nameTaken) {
        QCOMPARE(readAll(copy), QByteArray("a new file"));
        QCOMPARE(readAll(aside), QByteArray("original"));
        QVERIFY2(text.contains(aside + " : laissé de côté par une annulation interrompue"),
                 qPrintable(text));
    } else {
        // Its time of change is the aside's: not proven unchanged, it goes to the trash as the
        // copy it is, not under its hidden name.
        QVERIFY(!QFileInfo::exists(copy) && !QFileInfo::exists(aside));
        QVERIFY2(text.contains(copy + " : la copie, mise de côté par une annulation "
                                      "interrompue, n'a pas pu être vérifiée ; elle est dans "
                                      "la corbeille"),
                 qPrintable(text));
        QCOMPARE(readAll(trashedEntryFor(copy)), QByteArray("original"));
    }
    QVERIFY2(!QFileInfo::exists(path("out/F")) || nameTaken, "the folder went once empty");
}

void TestUndo::linkAndItsTargetInOneRun_data()
{
    // raccourci.txt leads to doc.txt (a relative link), lien.txt to raccourci.txt.
    QTest::addColumn<QStringList>("dropped");
    QTest::newRow("the target dropped first") << QStringList{"doc.txt", "raccourci.txt"};
    QTest::newRow("the link dropped first") << QStringList{"raccourci.txt", "doc.txt"};
    QTest::newRow("a link to the link, the target first")
        << QStringList{"doc.txt", "raccourci.txt", "lien.txt"};
    QTest::newRow("a link to the link, the link in the middle")
        << QStringList{"raccourci.txt", "doc.txt", "lien.txt"};
}

void TestUndo::linkAndItsTargetInOneRun()
{
    QFETCH(QStringList, dropped);
    makeFile(path("in/doc.txt"), "the document");
    QCOMPARE(::symlink("doc.txt", QFile::encodeName(path("in/raccourci.txt")).constData()), 0);
    QVERIFY(QFile::link(path("in/raccourci.txt"), path("in/lien.txt")));
    QStringList sources;
    for (const QString &name : dropped)
        sources << path("in/" + name);
    file(sources, QStringLiteral("F"), path("out"));
    QVERIFY2(m_window.boxes().texts().isEmpty(), qPrintable(m_window.boxes().texts().join("|")));
    for (const QString &name : dropped) {
        QCOMPARE(readAll(path("out/F/" + name)), QByteArray("the document"));
        QVERIFY(!QFileInfo::exists(path("in/" + name)) &&
                !QFileInfo(path("in/" + name)).isSymLink());
    }

    const kit_Undo::Report report = undoLast();
    QVERIFY2(report.notPutBack.isEmpty() && report.notes.isEmpty(),
             qPrintable(kit_Undo::reportText(report)));
    QCOMPARE(report.putBack, dropped.size());
    QCOMPARE(readAll(path("in/doc.txt")), QByteArray("the document"));
    QCOMPARE(QFile::symLinkTarget(path("in/raccourci.txt")), path("in/doc.txt"));
    QVERIFY2(!QFileInfo::exists(path("out/F")), "every copy went, and then the folder");
}

void TestUndo::onlyTheLastRunsAreKept_data()
{
    QTest::addColumn<QString>("year");
    QTest::newRow("older runs") << "1999";
    // Runs made before the clock was set back carry names of a later time.
    QTest::newRow("the clock set back since the older runs") << "2099";
}

void TestUndo::onlyTheLastRunsAreKept()
{
    QFETCH(QString, year);
    QStringList older;
    for (int i = 0; i < 25; ++i) {
        older << kit_Journal::folder() + year +
                     QStringLiteral("0101-0000%1-000-1.journal").arg(i, 2, 10, QChar(u'0'));
        makeFile(older.last(), "RANGEUR-JOURNAL 1\n");
    }
    // A run killed while making its journal, under the name it has until it is locked.
    const QString leftOver = kit_Journal::folder() + "19980101-000000-000-1.journal.nouveau";
    makeFile(leftOver, "");
    makeFile(path("in/a.txt"), "a");
    file({path("in/a.txt")}, QStringLiteral("F"), path("out"));
    const QStringList kept = kit_Journal::journalPaths();
    QCOMPARE(kept.size(), kit_Journal::kKeptRuns);
    QVERIFY2(!older.contains(kept.first()), "the new run's is the newest");
    QCOMPARE(kept.mid(1), (QStringList(older.crbegin(), older.crbegin() + 19)));
    QVERIFY(!QFileInfo::exists(leftOver));
    // And it is the run the undo takes.
    const kit_Undo::Report report = undoLast();
    QCOMPARE(report.putBack, 1);
    QCOMPARE(readAll(path("in/a.txt")), QByteArray("a"));
}

// An undo that met a failure that may pass (the trash's disk read-only) leaves the run open; the
// next one takes up exactly what is left, and its question says how much that is.
void TestUndo::undoLeftForLaterIsTakenUpAgain()
{
    const QStringList sources{path("in/a.txt"), path("in/b.txt")};
    makeFile(sources[0], "a");
    makeFile(sources[1], "b");
    file(sources, QStringLiteral("F"), path("out"));
    // The first restored by another program already.
    const QString entry = trashedEntryFor(sources[0]);
    QVERIFY(QFile::rename(entry, sources[0]));
    QVERIFY(QFile::remove(trashFolder() + "/info/" + QFileInfo(entry).fileName() + ".trashinfo"));
    {
        ReadOnlyBind readOnly(trashFolder());
        QVERIFY2(readOnly.isMounted(), qPrintable(readOnly.errorText()));
        const kit_Undo::Report first = undoLast();
        const QString text = kit_Undo::reportText(first);
        QCOMPARE(first.putBack, 0);
        QCOMPARE(first.alreadyInPlace, 1);
        QCOMPARE(first.leftForLater, 1);
        QVERIFY2(text.contains("1 fichier n'a pas pu être remis en place pour l'instant : une "
                               "nouvelle annulation (rangeur --annuler) le reprendra."),
                 qPrintable(text));
        QVERIFY2(text.contains(sources[1] + " : impossible de le remettre en place"),
                 qPrintable(text));
        QCOMPARE(readAll(path("out/F/b.txt")), QByteArray("b")); // its original is not back
        QVERIFY(!QFileInfo::exists(path("out/F/a.txt")));
    }
    kit_Undo::Search again = kit_Undo::findLastRun();
    QCOMPARE(again.outcome, kit_Undo::Search::Outcome::Found);
    const QString question = kit_Undo::question(again.pending->run);
    QVERIFY2(question.contains("Reprise d'une annulation : il reste 1 fichier sur 2.\n1 fichier "
                               "remis dans " +
                               path("in/")),
             qPrintable(question));
    const kit_Undo::Report second = kit_Undo::undo(*again.pending);
    again.pending.reset();
    QVERIFY2(second.notPutBack.isEmpty(), qPrintable(kit_Undo::reportText(second)));
    QCOMPARE(second.putBack, 1);
    QCOMPARE(second.alreadyInPlace, 0);
    QCOMPARE(second.leftForLater, 0);
    QCOMPARE(readAll(sources[0]), QByteArray("a"));
    QCOMPARE(readAll(sources[1]), QByteArray("b"));
    QVERIFY(!QFileInfo::exists(path("out/F")));
    QCOMPARE(kit_Undo::findLastRun().outcome, kit_Undo::Search::Outcome::Nothing);
}

void TestUndo::anotherUndoRunningIsSaidSo()
{
    makeFile(path("in/a.txt"), "a");
    file({path("in/a.txt")}, QStringLiteral("F"), path("out"));
    kit_Undo::Search first = kit_Undo::findLastRun();
    QCOMPARE(first.outcome, kit_Undo::Search::Outcome::Found);
    // An undo has begun: it holds the journal, and has written so.
    kit_Journal::UndoProgress(first.pending->journal).began(QStringLiteral(".rangeur-undo-x-"));
    ScriptedDialogs &boxes = m_window.boxes();
    boxes.answers = {TModalResult::mrOk};
    runUndo(*qApp);
    QCOMPARE(boxes.texts(), QStringList{"Une autre annulation de ce rangement est en cours : "
                                        "attendez qu'elle soit finie."});
    QVERIFY(!QFileInfo::exists(path("in/a.txt")));
}

void TestUndo::olderTrashedVersionsStay_data()
{
    QTest::addColumn<bool>("restoredByHand"); // the run's entry restored before the undo
    QTest::newRow("the run's entry in the trash") << false;
    QTest::newRow("the run's entry restored by hand") << true;
}

// Older versions trashed from the same path before the run, of the same size and time, are the
// user's: the undo takes back the run's entry only, and leaves theirs and their descriptions.
void TestUndo::olderTrashedVersionsStay()
{
    QFETCH(bool, restoredByHand);
    const QString source = path("in/doc.txt");
    for (const char *version : {"version 1", "version 2"}) {
        makeFile(source, version);
        QVERIFY(kit_FILE::SendToRecycleBin(source));
    }
    QStringList older = trashedEntriesFor(source);
    QCOMPARE(older.size(), 2);
    const auto infoOf = [](const QString &entry) {
        return trashFolder() + "/info/" + QFileInfo(entry).fileName() + ".trashinfo";
    };
    QMap<QString, QByteArray> descriptions;
    for (const QString &entry : older)
        descriptions.insert(infoOf(entry), readAll(infoOf(entry)));
    makeFile(source, "version 3");
    file({source}, QStringLiteral("F"), path("out"));
    if (restoredByHand) {
        QStringList entries = trashedEntriesFor(source);
        QCOMPARE(entries.size(), 3);
        for (const QString &entry : entries) {
            if (!older.contains(entry)) {
                QVERIFY(QFile::rename(entry, source));
                QVERIFY(QFile::remove(infoOf(entry)));
            }
        }
    }

    const kit_Undo::Report report = undoLast();
    QVERIFY2(report.notPutBack.isEmpty(), qPrintable(kit_Undo::reportText(report)));
    QCOMPARE(readAll(source), QByteArray("version 3"));
    QStringList left = trashedEntriesFor(source);
    left.sort();
    older.sort();
    QCOMPARE(left, older);
    for (auto it = descriptions.cbegin(); it != descriptions.cend(); ++it)
        QCOMPARE(readAll(it.key()), it.value());
    QString error;
    QCOMPARE(trashedFrom(path("in"), &error), (QStringList{source, source}));
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// With the prefix, in/x.txt is filed as out/F/F_x.txt, the very name of the other file dropped:
// the undo must keep the run's order, the copy away before that file comes back to its name.
void TestUndo::sourceNamedLikeAnotherFilesCopy()
{
    const QString inTarget = path("out/F/F_x.txt");
    makeFile(inTarget, "was in the folder");
    makeFile(path("in/x.txt"), "x");
    file({inTarget, path("in/x.txt")}, QStringLiteral("F"), path("out"), true);
    QCOMPARE(readAll(path("out/F/F_F_x.txt")), QByteArray("was in the folder"));
    QCOMPARE(readAll(inTarget), QByteArray("x"));

    // Each copy waits a moment before it goes: a source brought back meanwhile would find its
    // name still taken.
    kit_FILE::setTestSeams({[](kit_FILE::Step step) {
        if (step == kit_FILE::Step::CopyLookedAt)
            QThread::msleep(200);
    }});
    const kit_Undo::Report report = undoLast();
    kit_FILE::setTestSeams();
    QVERIFY2(report.notPutBack.isEmpty(), qPrintable(kit_Undo::reportText(report)));
    QCOMPARE(readAll(inTarget), QByteArray("was in the folder"));
    QCOMPARE(readAll(path("in/x.txt")), QByteArray("x"));
    QVERIFY(!QFileInfo::exists(path("out/F/F_F_x.txt")));
}

void TestUndo::partWrittenBackByAKilledUndo_data()
{
    QTest::addColumn<QByteArray>("atItsPlace");
    QTest::addColumn<bool>("backWhole");
    QTest::newRow("nothing written yet") << QByteArray("") << true;
    QTest::newRow("its first bytes") << QByteArray("origi") << true;
    // Not a part of it: another file, the user's, which stays.
    QTest::newRow("other bytes") << QByteArray("other") << false;
}

// An undo killed while it wrote a source back into a new file at its place (on exFAT, where no
// rename refuses a taken name) left part of it there: the next one takes that part for what it
// is and finishes, and takes nothing else for it.
void TestUndo::partWrittenBackByAKilledUndo()
{
    QFETCH(QByteArray, atItsPlace);
    QFETCH(bool, backWhole);
    const QString source = path("in/doc.txt");
    makeFile(source, "original");
    file({source}, QStringLiteral("F"), path("out"));
    kit::JournalRecord restoring;
    restoring.kind = kit::JournalRecord::Kind::Restoring;
    restoring.file = lastRunsFileNumber();
    QVERIFY(appendToLastJournal({undoneByAKilledUndo(), restoring}));
    makeFile(source, atItsPlace);

    const kit_Undo::Report report = undoLast();
    const QString text = kit_Undo::reportText(report);
    if (backWhole) {
        QVERIFY2(report.notPutBack.isEmpty(), qPrintable(text));
        QCOMPARE(report.putBack, 1);
        QCOMPARE(readAll(source), QByteArray("original"));
        QVERIFY(!QFileInfo::exists(path("out/F/doc.txt")));
    } else {
        QVERIFY2(text.contains("un autre fichier porte maintenant son nom"), qPrintable(text));
        QCOMPARE(readAll(source), atItsPlace);
        QCOMPARE(readAll(trashedEntryFor(source)), QByteArray("original"));
        QCOMPARE(readAll(path("out/F/doc.txt")), QByteArray("original"));
    }
}

// A file in a folder whose name is Latin-1 (an old archive's): filed, trashed, journaled and put
// back under the very bytes of its name.
void TestUndo::namesThatAreNotUtf8AreKeptByteForByte()
{
    const QByteArray folder = QFile::encodeName(path("in")) + "/caf\xe9";
    const QByteArray sourceBytes = folder + "/r\xe9sum\xe9.txt";
    QVERIFY(QDir().mkpath(path("in")));
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QByteArray copyBytes = QFile::encodeName(path("out/F")) + "/r\xe9sum\xe9.txt";
    const auto cleanUp = qScopeGuard([&] {
        ::unlink(sourceBytes.constData());
        ::rmdir(folder.constData());
        ::unlink(copyBytes.constData());
    });
    {
        QFile made;
        const int fd = ::open(sourceBytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QVERIFY(made.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        made.write("un résumé");
    }
    const QString source = kit::pathFromBytes(sourceBytes);
    file({source}, QStringLiteral("F"), path("out"));
    QVERIFY2(m_window.boxes().texts().isEmpty(), qPrintable(m_window.boxes().texts().join('|')));
    struct stat st {};
    QCOMPARE(::lstat(copyBytes.constData(), &st), 0);
    QCOMPARE(::lstat(sourceBytes.constData(), &st), -1);
    // The trash's description gives the original's bytes, percent-encoded.
    bool described = false;
    for (const QByteArray &text : trashDescriptions())
        described = described || text.contains("/caf%E9/r%E9sum%E9.txt\n");
    QVERIFY2(described, "the info file holds the name's bytes");

    const kit_Undo::Report report = undoLast();
    QVERIFY2(report.notPutBack.isEmpty(), qPrintable(kit_Undo::reportText(report)));
    QCOMPARE(report.putBack, 1);
    QCOMPARE(::lstat(sourceBytes.constData(), &st), 0);
    QCOMPARE(st.st_size, qint64(QByteArray("un résumé").size()));
    QCOMPARE(::lstat(copyBytes.constData(), &st), -1);
}

void TestUndo::undoActsOnlyInTheFoldersTheRunKnew_data()
{
    QTest::addColumn<QString>("meddling");
    QTest::addColumn<bool>("sourceBack");
    QTest::addColumn<QString>("reported");
    const QString changed = QStringLiteral("son dossier n'est plus celui d'où il venait");
    // On a disk that every user may write in (no sticky bit), another user renames the user's
    // folder away and puts their own in its place.
    QTest::newRow("a link to the other user's folder at the source folder's place")
        << "source link theirs" << false << changed;
    QTest::newRow("the other user's folder at the source folder's place")
        << "source folder theirs" << false << changed;
    QTest::newRow("a link to another folder of the user's at the source folder's place")
        << "source link own" << false << changed;
    QTest::newRow("the source folder gone, under a folder of the user's: made again")
        << "source gone" << true << "";
    QTest::newRow("the source folder gone, under a folder of the other user's")
        << "source gone theirs" << false << changed;
    QTest::newRow("a link to the other user's folder at the target's place")
        << "target link theirs" << true << "out/F est introuvable";
}

// The undo puts a file back only into the folder it left, and removes a copy only from the
// folder the run filed it in: never into, nor from, a folder or a link put at their paths.
void TestUndo::undoActsOnlyInTheFoldersTheRunKnew()
{
    QFETCH(QString, meddling);
    QFETCH(bool, sourceBack);
    QFETCH(QString, reported);
    constexpr uid_t otherUser = 1500;
    const QString shared = path("data");
    QVERIFY(QDir().mkpath(shared));
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    const QString source = shared + "/docs/a.txt";
    const QString copy = path("out/F/a.txt");
    makeFile(source, "the user's");
    file({source}, QStringLiteral("F"), path("out"));
    QCOMPARE(readAll(copy), QByteArray("the user's"));

    const QString theirs = path("theirs");
    QVERIFY(QDir().mkpath(theirs));
    QCOMPARE(::chown(QFile::encodeName(theirs).constData(), otherUser, otherUser), 0);
    const auto theirFolderAt = [&](const QString &at) {
        return QDir().mkdir(at) &&
               ::chown(QFile::encodeName(at).constData(), otherUser, otherUser) == 0;
    };
    if (meddling == "source link theirs") {
        QVERIFY(QDir().rename(shared + "/docs", shared + "/docs.moved"));
        QVERIFY(QFile::link(theirs, shared + "/docs"));
    } else if (meddling == "source folder theirs") {
        QVERIFY(QDir().rename(shared + "/docs", shared + "/docs.moved"));
        QVERIFY(theirFolderAt(shared + "/docs"));
    } else if (meddling == "source link own") {
        QVERIFY(QDir().rename(shared + "/docs", shared + "/docs.moved"));
        QVERIFY(QDir().mkpath(path("elsewhere")));
        QVERIFY(QFile::link(path("elsewhere"), shared + "/docs"));
    } else if (meddling == "source gone") {
        QVERIFY(QDir(shared + "/docs").removeRecursively());
    } else if (meddling == "source gone theirs") {
        QVERIFY(QDir(shared + "/docs").removeRecursively());
        QCOMPARE(::chown(QFile::encodeName(shared).constData(), otherUser, otherUser), 0);
    } else if (meddling == "target link theirs") {
        QVERIFY(QDir().rename(path("out/F"), path("elsewhere/F")) ||
                (QDir().mkpath(path("elsewhere")) &&
                 QDir().rename(path("out/F"), path("elsewhere/F"))));
        makeFile(theirs + "/a.txt", "the other user's");
        QVERIFY(QFile::link(theirs, path("out/F")));
    }
    const QString entry = trashedEntryFor(source);

    const kit_Undo::Report report = undoLast();
    const QString text = kit_Undo::reportText(report);
    if (!reported.isEmpty())
        QVERIFY2(text.contains(reported), qPrintable(text));
    QVERIFY2(!text.contains("remplacée"), qPrintable(text));
    // Nothing of the user's ever lands in, or leaves, a folder that is not theirs.
    const QStringList inTheirs =
        QDir(theirs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QCOMPARE(inTheirs, meddling == "target link theirs" ? QStringList{"a.txt"} : QStringList());
    if (meddling == "target link theirs")
        QCOMPARE(readAll(theirs + "/a.txt"), QByteArray("the other user's"));
    if (sourceBack) {
        QCOMPARE(report.putBack, 1);
        QCOMPARE(readAll(source), QByteArray("the user's"));
        QVERIFY(!QFileInfo::exists(entry));
    } else {
        QCOMPARE(report.putBack, 0);
        QCOMPARE(readAll(entry), QByteArray("the user's"));
        QCOMPARE(readAll(copy), QByteArray("the user's"));
        QVERIFY2(text.contains("sa copie " + copy + " est gardée"), qPrintable(text));
        QVERIFY(!QFileInfo::exists(path("elsewhere/a.txt")));
    }
    if (meddling == "target link theirs")
        QCOMPARE(readAll(path("elsewhere/F/a.txt")), QByteArray("the user's"));
}

RANGEUR_FS_TEST_MAIN(TestUndo)
#include "tst_undo.moc"
