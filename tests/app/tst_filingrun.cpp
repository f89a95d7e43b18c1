// The filing run through the real window, on real files, with the real trash of a private home.
#include "FileHelpers.h"
#include "FileSystemFaults.h"
#include "OpenedUrls.h"
#include "TForm1.h"
#include "WindowFixture.h"
#include "kit_App.h"
#include "kit_Error.h"
#include "kit_FILE.h"
#include "kit_ListFile.h"
#include "kit_Text.h"
#include "kit_Title.h"
#include "kit_ini.h"
#include "widgets/TAction.h"
#include "widgets/TCheckListBox.h"
#include "widgets/TDirectoryEdit.h"
#include "widgets/TFolderNameBox.h"
#include "widgets/TGauge.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QtTest>
#include <atomic>
#include <memory>
#include <optional>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

using kit_Dialogs::TModalResult;

namespace {

// Keeps this thread, and the threads it starts, on one processor while it lives.
class OnOneProcessor {
public:
    // Saves the calling thread's affinity, then narrows it to the lowest-numbered processor in the
    // saved set; threads started afterwards inherit that single processor until the destructor
    // restores the saved set.
    OnOneProcessor()
    {
        ::sched_getaffinity(0, sizeof m_saved, &m_saved);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~OnOneProcessor() { ::sched_setaffinity(0, sizeof m_saved, &m_saved); }
    OnOneProcessor(const OnOneProcessor &) = delete;
    OnOneProcessor &operator=(const OnOneProcessor &) = delete;

private:
    // The set in force before construction, put back on destruction.
    cpu_set_t m_saved;
};

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    int paints = 0;
    // Returns false so that every paint still reaches the widget; the filter only counts.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The box of a failed copy: the design's text, then why.
QString failure(const QString &source, const QString &destination, const QString &why)
{
    // CRLF pairs separate the source, "vers", the destination and the reason, which closes in
    // parentheses with no full stop after it.
    return QStringLiteral("Echec copie :\r\n\r\n") + source +
           QStringLiteral("\r\n\r\nvers\r\n\r\n") + destination + QStringLiteral("\r\n\r\n(") +
           why + u')';
}

} // namespace

class TestFilingRun : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void movesEveryFile_data();
    void movesEveryFile();
    void confirmationDecidesPerFile();
    void everyFileDeclinedStillFilesTheFolder();
    void emptyNameWarnsAndKeepsTheWindow();
    void failedCopiesAreReportedAndTouchNothing_data();
    void failedCopiesAreReportedAndTouchNothing();
    void targetThatCannotBeMade();
    void targetPreparedBySomeoneElseIsRefused_data();
    void targetPreparedBySomeoneElseIsRefused();
    void targetSwappedDuringTheRunKeepsTheCopies();
    void relativeRootIsAnErrorBeforeAnythingIsTouched();
    void emptyRootUsesATopFolderButNeverMakesIt_data();
    void emptyRootUsesATopFolderButNeverMakesIt();
    void replacedFilesGoToTheTrash();
    void targetKnownInAnotherCaseIsNotAddedAgain();
    void namesAListCannotHoldAreFiledButNotListed_data();
    void namesAListCannotHoldAreFiledButNotListed();
    void gaugeFollowsTheFiles();
    void errorInTheLoopHidesTheGaugeAndKeepsTheWindow();
    void focusCases_data();
    void focusCases();
    void racesAreReportedAndLoseNothing_data();
    void racesAreReportedAndLoseNothing();
    void windowPaintsAndTakesNoInputDuringACopy();
    void failuresAreReportedInOrderAndHoldTheWork_data();
    void failuresAreReportedInOrderAndHoldTheWork();
    void sourcesTheTrashRefusesAreReportedAndKept_data();
    void sourcesTheTrashRefusesAreReportedAndKept();

private:
    // The trash needs the process's home; the boxes are every test's own business here.
    WindowFixture m_window{WindowFixture::Home::Process, WindowFixture::Boxes::Scripted};
    // A fresh temporary folder per test, made in init and removed in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Collects the URLs the run asks to open; the tests compare it with the target folder.
    std::unique_ptr<OpenedUrls> m_opened;
    TForm1 &form() { return m_window.form(); }
    ScriptedDialogs &boxes() { return m_window.boxes(); }
    // Resolves a name inside this test's temporary folder, e.g. "in/1.txt" to "<folder>/in/1.txt".
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    void makeForm(const QStringList &files, const QString &name, const QString &root);
    void pressOK() { form().btnOK->click(); }
};

void TestFilingRun::init()
{
    // Under the private home, so that sources and trash share a file system.
    m_dir = std::make_unique<QTemporaryDir>(QDir::home().filePath(QStringLiteral("work-XXXXXX")));
    QVERIFY(m_dir->isValid());
    m_window.init();
    m_opened = std::make_unique<OpenedUrls>();
}

void TestFilingRun::cleanup()
{
    // The temporary folder is removed last, after the window fixture and the URL recorder are
    // gone.
    m_window.cleanup();
    m_opened.reset();
    m_dir.reset();
}

// Builds the window for the dropped files, types the folder name, sets the root, then shows it;
// callers change check boxes afterwards and press OK themselves.
void TestFilingRun::makeForm(const QStringList &files, const QString &name, const QString &root)
{
    TForm1 &window = m_window.makeForm(files);
    window.EDIT_DOSSIER->setText(name);
    window.JvDirectoryEdit1->setDirectory(root);
    window.show();
}

void TestFilingRun::movesEveryFile_data()
{
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<QStringList>("names");
    // "Relevé 100%.txt" holds a non-ASCII letter and a '%', both of which the trash's info file
    // must percent-encode and read back.
    const QStringList three{"a.pdf", "Relevé 100%.txt", "notes"};
    QTest::newRow("Préfixer on") << true << three;
    QTest::newRow("Préfixer off") << false << three;
    // Moved on the window's thread, without the queue's threads.
    QTest::newRow("one small file") << false << QStringList{"Relevé 100%.txt"};
}

void TestFilingRun::movesEveryFile()
{
    QFETCH(bool, prefix);
    QFETCH(QStringList, names);
    QStringList sources;
    for (const QString &n : names) {
        sources << path(QStringLiteral("Scans/") + n);
        // Each file holds its own name, so a copy or a trashed entry can be traced back to its
        // source.
        makeFile(sources.last(), n.toUtf8() + " contents");
    }
    makeForm(sources, QStringLiteral("factures"), path(QStringLiteral("Racine")));
    form().chk_PREFIX->setChecked(prefix);
    pressOK();

    // The box upper-cases the name, "factures" becoming "FACTURES", and the target ends in '/'.
    const QString target = path(QStringLiteral("Racine/FACTURES/"));
    for (const QString &n : names) {
        // With Préfixer on, each copy is named after the upper-cased folder, e.g.
        // "FACTURES_a.pdf".
        const QString copy = target + (prefix ? QStringLiteral("FACTURES_") : QString()) + n;
        QCOMPARE(readAll(copy), n.toUtf8() + " contents");
        const QString source = path(QStringLiteral("Scans/") + n);
        QVERIFY2(!QFile::exists(source), qPrintable(source));
        // A move is a copy followed by trashing the source: the source must be gone from its place
        // and found in the trash with the same contents.
        const QString trashed = trashedEntryFor(source);
        QVERIFY2(!trashed.isEmpty(), qPrintable("not in the trash: " + source));
        QCOMPARE(readAll(trashed), n.toUtf8() + " contents");
    }
    QString error;
    // The trash's own listing must also give back each original path, which checks the info files
    // and not only the entries.
    const QStringList listed = trashListOriginalPaths(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const QString &n : names)
        QVERIFY2(listed.contains(path(QStringLiteral("Scans/") + n)), qPrintable(n));
    QCOMPARE(boxes().shown.size(), 0);
    // Exactly one URL, the target folder, is opened; the folder list then holds that target, the
    // window is closed and the program is asked to end.
    QCOMPARE(m_opened->urls, QList<QUrl>{QUrl::fromLocalFile(target)});
    QCOMPARE(form().JvCheckListBox1->count(), 1);
    QCOMPARE(form().JvCheckListBox1->item(0)->text(), target);
    QVERIFY2(!form().isVisible(), "the window closed");
    QVERIFY2(kit::quitRequested(), "the program is asked to end");
}

void TestFilingRun::confirmationDecidesPerFile()
{
    const QStringList sources{path("in/1.txt"), path("in/2.txt"), path("in/3.txt")};
    for (const QString &s : sources)
        makeFile(s, "x");
    makeForm(sources, QStringLiteral("F"), path(QStringLiteral("out")));
    form().chk_Confirm->setChecked(true);
    form().chk_PREFIX->setChecked(false);
    // Answers are used in order, one per file: only the second file is declined, and the run goes
    // on to the third.
    boxes().answers = {TModalResult::mrOk, TModalResult::mrCancel, TModalResult::mrOk};
    pressOK();
    const QString target = path(QStringLiteral("out/F/"));
    // Each confirmation shows the source and the destination joined by CRLF, unprefixed since
    // Préfixer is off.
    QCOMPARE(boxes().texts(), (QStringList{sources[0] + "\r\n" + target + "1.txt",
                                           sources[1] + "\r\n" + target + "2.txt",
                                           sources[2] + "\r\n" + target + "3.txt"}));
    QCOMPARE(boxes().shown[0].caption, QStringLiteral("Confirmer"));
    QVERIFY2(QFile::exists(target + "1.txt"), "confirmed: copied");
    QVERIFY2(!QFile::exists(sources[0]), "confirmed: moved away");
    QVERIFY2(!QFile::exists(target + "2.txt"), "declined: not copied");
    QVERIFY2(QFile::exists(sources[1]), "declined: left in place");
    QVERIFY2(QFile::exists(target + "3.txt"), "confirmed after a refusal: copied");
    QVERIFY2(!QFile::exists(sources[2]), "confirmed after a refusal: moved away");
}

void TestFilingRun::everyFileDeclinedStillFilesTheFolder()
{
    const QStringList sources{path("in/1.txt"), path("in/2.txt")};
    for (const QString &s : sources)
        makeFile(s, "x");
    makeForm(sources, QStringLiteral("F"), path(QStringLiteral("out")));
    form().chk_Confirm->setChecked(true);
    // Both files are declined: nothing is copied, yet the target is made, opened and remembered.
    boxes().answers = {TModalResult::mrCancel, TModalResult::mrCancel};
    pressOK();
    const QString target = path(QStringLiteral("out/F/"));
    QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(QDir(target).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    QVERIFY2(QFile::exists(sources[0]), "the first declined file is left in place");
    QVERIFY2(QFile::exists(sources[1]), "the second declined file is left in place");
    QCOMPARE(m_opened->urls, QList<QUrl>{QUrl::fromLocalFile(target)});
    QCOMPARE(form().JvCheckListBox1->count(), 1);
    QVERIFY(!form().isVisible());
}

void TestFilingRun::emptyNameWarnsAndKeepsTheWindow()
{
    makeFile(path("in/1.txt"), "x");
    makeForm({path("in/1.txt")}, QString(), path(QStringLiteral("out")));
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    // Focus is moved away first, so that the check below proves the warning gives it back to the
    // name box.
    form().chk_PREFIX->setFocus();
    pressOK();
    QCOMPARE(boxes().texts(),
             QStringList{"Vous devez donner un NOM DE DOSSIER où ranger le(s) fichier(s)!"});
    QCOMPARE(boxes().shown[0].caption, QStringLiteral("Avertissement"));
    QCOMPARE(QApplication::focusWidget(), form().EDIT_DOSSIER);
    // With an empty name the root itself is not made either.
    QVERIFY(!QFileInfo::exists(path("out")));
    QVERIFY2(form().isVisible(), "the window stays");
    QVERIFY2(!kit::quitRequested(), "the program is not asked to end");
}

void TestFilingRun::failedCopiesAreReportedAndTouchNothing_data()
{
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("why");
    // Each row drops one item that cannot be copied, then a good file; in the third row the item
    // is already in the target, so source and destination are the same path.
    QTest::newRow("a dropped folder") << "in/sub"
                                      << "out/F/sub"
                                      << "c'est un dossier";
    QTest::newRow("a missing source") << "in/gone.txt"
                                      << "out/F/gone.txt"
                                      << "fichier ou dossier introuvable";
    QTest::newRow("a file already in the target, copied onto itself")
        << "out/F/here.txt"
        << "out/F/here.txt"
        << "la destination est le fichier lui-même";
}

void TestFilingRun::failedCopiesAreReportedAndTouchNothing()
{
    QFETCH(QString, dropped);
    QFETCH(QString, destination);
    QFETCH(QString, why);
    QDir().mkpath(path("in/sub"));
    // here.txt is made for every row, so the unchanged-contents check below holds whichever row
    // ran.
    makeFile(path("out/F/here.txt"), "here");
    makeFile(path("in/ok.txt"), "ok");
    makeForm({path(dropped), path("in/ok.txt")}, QStringLiteral("F"), path("out"));
    form().chk_PREFIX->setChecked(false);
    pressOK();
    // Exactly one box, the item's failure, captioned with the program's title; the item is not
    // trashed and the good file after it is still filed.
    QCOMPARE(boxes().texts(), QStringList{failure(path(dropped), path(destination), why)});
    QCOMPARE(boxes().shown[0].caption, kit::programTitle());
    QCOMPARE(trashedEntryFor(path(dropped)), QString());
    QVERIFY(QDir(path("in/sub")).exists());
    QCOMPARE(readAll(path("out/F/here.txt")), QByteArray("here"));
    QCOMPARE(readAll(path("out/F/ok.txt")), QByteArray("ok")); // the run went on
    QVERIFY(!form().isVisible());
}

void TestFilingRun::targetThatCannotBeMade()
{
    makeFile(path("in/1.txt"), "1");
    makeFile(path("in/2.txt"), "2");
    // A regular file stands where a folder of the root's path must be, so nothing under it can be
    // made.
    makeFile(path("blocker"), "a regular file where a folder should be");
    makeForm({path("in/1.txt"), path("in/2.txt")}, QStringLiteral("F"), path("blocker/root"));
    pressOK();
    const QString target = path("blocker/root/F/");
    const QString notAFolder =
        QStringLiteral("un fichier se trouve là où le chemin demande un dossier");
    // The folder failure comes first, then one copy failure per file; Préfixer is left as the
    // window starts, and these names show it on.
    QCOMPARE(boxes().texts(),
             (QStringList{"Echec de création du dossier \r\n\r\nDOSSIER=\"" + target +
                              "\"\r\n\r\n(" + notAFolder + ")",
                          failure(path("in/1.txt"), target + "F_1.txt", notAFolder),
                          failure(path("in/2.txt"), target + "F_2.txt", notAFolder)}));
    QVERIFY2(QFile::exists(path("in/1.txt")), "the first file is left in place");
    QVERIFY2(QFile::exists(path("in/2.txt")), "the second file is left in place");
    // A folder that is not there is neither opened nor remembered.
    QVERIFY(m_opened->urls.isEmpty());
    QCOMPARE(form().JvCheckListBox1->count(), 0);
    QVERIFY(!form().isVisible());
}

void TestFilingRun::targetPreparedBySomeoneElseIsRefused_data()
{
    QTest::addColumn<QString>("prepared");
    QTest::addColumn<QString>("why"); // empty: the folder is used
    // Five ways ROOT/F can exist before the run; the last two rows are the user's own folder,
    // accepted with or without the sticky bit, while the user's folder open to all without it is
    // refused.
    QTest::newRow("a link to another user's folder")
        << "link"
        << "un lien se trouve là où le chemin demande un dossier";
    QTest::newRow("another user's folder") << "theirs"
                                           << "le dossier appartient à un autre utilisateur";
    QTest::newRow("the user's folder, open to all")
        << "open"
        << "d'autres utilisateurs peuvent modifier ce que contient le dossier";
    QTest::newRow("the user's folder, open to all, sticky") << "sticky"
                                                            << "";
    QTest::newRow("the user's folder") << "own"
                                       << "";
}

// In a root that every user may write in, another user can make ROOT/NAME first: the run takes
// it only when it is a real folder of the user's that no one else can change, and otherwise
// stops before anything moves.
void TestFilingRun::targetPreparedBySomeoneElseIsRefused()
{
    QFETCH(QString, prepared);
    QFETCH(QString, why);
    // Any uid other than the test's own serves as the other user; the QCOMPAREs below require the
    // chown calls to it to succeed.
    constexpr uid_t otherUser = 1500;
    const QString root = path("shared");
    const QString target = root + "/F/";
    const QString theirs = path("theirs");
    QVERIFY(QDir().mkpath(root) && QDir().mkpath(theirs));
    // 01777: writable by every user, with the sticky bit, as a shared root is.
    QCOMPARE(::chmod(QFile::encodeName(root).constData(), 01777), 0);
    QCOMPARE(::chown(QFile::encodeName(theirs).constData(), otherUser, otherUser), 0);
    const QByteArray folder = QFile::encodeName(root + "/F");
    if (prepared == "link") {
        // The link points at the other user's folder, so a run that followed it would write there.
        QCOMPARE(::symlink(QFile::encodeName(theirs).constData(), folder.constData()), 0);
    } else {
        QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        // "open" is 0777, "sticky" 01777, and both "theirs" and "own" 0755; "theirs" is then
        // handed to the other user.
        const mode_t mode = prepared == "open" ? 0777 : prepared == "sticky" ? 01777 : 0755;
        QCOMPARE(::chmod(folder.constData(), mode), 0);
        if (prepared == "theirs")
            QCOMPARE(::chown(folder.constData(), otherUser, otherUser), 0);
    }
    makeFile(path("in/a.txt"), "a");
    makeForm({path("in/a.txt")}, QStringLiteral("F"), root);
    form().chk_PREFIX->setChecked(false);
    pressOK();

    // An empty reason means the folder is accepted: no box, the file copied into it and gone from
    // its place.
    if (why.isEmpty()) {
        QCOMPARE(boxes().texts(), QStringList());
        QCOMPARE(readAll(target + "a.txt"), QByteArray("a"));
        QVERIFY(!QFileInfo::exists(path("in/a.txt")));
        return;
    }
    // Refused: one folder failure with the reason and no copy failures, because the run stops
    // before any file.
    QCOMPARE(boxes().texts(), QStringList{"Echec de création du dossier \r\n\r\nDOSSIER=\"" +
                                          target + "\"\r\n\r\n(" + why + ")"});
    QCOMPARE(readAll(path("in/a.txt")), QByteArray("a"));
    // Neither the other user's folder nor the prepared one receives a file, hidden ones included.
    QCOMPARE(QDir(theirs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QCOMPARE(trashedEntryFor(path("in/a.txt")), QString());
    QVERIFY2(form().isVisible(), "the window stays, for another name or root");
    QVERIFY2(!kit::quitRequested(), "the program is not asked to end");
    QCOMPARE(form().JvCheckListBox1->count(), 0);
}

// The target is held open from its check: a link put at its path while the files move changes
// nothing, and every copy is in the folder that was checked.
void TestFilingRun::targetSwappedDuringTheRunKeepsTheCopies()
{
    const QString root = path("shared");
    const QString theirs = path("theirs");
    QVERIFY(QDir().mkpath(root) && QDir().mkpath(theirs));
    QStringList sources;
    for (const char *name : {"a.txt", "b.txt", "c.txt"}) {
        sources << path(QStringLiteral("in/") + name);
        makeFile(sources.last(), name);
    }
    bool swapped = false;
    // The seam runs at each copy's CopyWritten step; only the first call moves the real folder to
    // F.moved and puts a link to the other user's folder at F.
    kit_FILE::setTestSeams({[&](kit_FILE::Step step) {
        if (step != kit_FILE::Step::CopyWritten || swapped)
            return;
        swapped = QDir().rename(root + "/F", root + "/F.moved") && QFile::link(theirs, root + "/F");
    }});
    makeForm(sources, QStringLiteral("F"), root);
    form().chk_PREFIX->setChecked(false);
    pressOK();
    // Called with no argument, it removes the seam before the checks.
    kit_FILE::setTestSeams();
    // Without the swap, the checks below would prove nothing.
    QVERIFY(swapped);
    QCOMPARE(QDir(theirs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    // All three copies, those written after the swap included, are in the folder first checked,
    // now named F.moved.
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        QCOMPARE(readAll(root + "/F.moved/" + name), QByteArray(name));
}

void TestFilingRun::relativeRootIsAnErrorBeforeAnythingIsTouched()
{
    makeFile(path("in/1.txt"), "1");
    // The current folder is the test's own, so a root "relatif" resolved against it would land at
    // path("relatif"), checked below to be absent.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    makeForm({path("in/1.txt")}, QStringLiteral("F"), QStringLiteral("relatif"));
    pressOK();
    // Refused before the run starts: one box, the gauge never shown, the window kept, nothing
    // listed or opened.
    QCOMPARE(boxes().texts(), QStringList{"Impossible de créer le répertoire."});
    QCOMPARE(boxes().shown[0].caption, kit::programTitle());
    QVERIFY(!QFileInfo::exists(path("relatif")));
    QVERIFY(QFile::exists(path("in/1.txt")));
    QVERIFY(form().Gauge1->isHidden());
    QVERIFY2(form().isVisible(), "the window stays");
    QVERIFY2(!kit::quitRequested(), "the program is not asked to end");
    QCOMPARE(form().JvCheckListBox1->count(), 0);
    QVERIFY(m_opened->urls.isEmpty());
}

void TestFilingRun::emptyRootUsesATopFolderButNeverMakesIt_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing: reported, never made") << false;
    QTest::newRow("existing: used") << true;
}

void TestFilingRun::emptyRootUsesATopFolderButNeverMakesIt()
{
    QFETCH(bool, exists);
    // The pid keeps names apart between concurrent runs; an empty root puts the upper-cased name
    // at the top of the file system, e.g. "/RANGEUR-VIDE-1234/".
    const QString name = QStringLiteral("rangeur-vide-%1").arg(QCoreApplication::applicationPid());
    const QString target =
        QStringLiteral("/RANGEUR-VIDE-%1/").arg(QCoreApplication::applicationPid());
    // A leftover folder would let the "missing" row pass or fail for the wrong reason.
    QVERIFY2(!QFileInfo::exists(target), qPrintable(target + " is left from elsewhere"));
    // When '/' refuses the folder, the "existing" row cannot be set up and is skipped.
    if (exists && !QDir().mkdir(target))
        QSKIP("a folder at the top of the file system cannot be made here");
    // Removes the top folder whatever the outcome, a failed check included.
    const auto removeTarget = qScopeGuard([&] { QDir(target).removeRecursively(); });
    makeFile(path("in/1.txt"), "1");
    makeForm({path("in/1.txt")}, name, QString());
    form().chk_PREFIX->setChecked(false);
    pressOK();
    if (exists) {
        QCOMPARE(boxes().texts(), QStringList{});
        QCOMPARE(readAll(target + "1.txt"), QByteArray("1"));
        QVERIFY2(!QFile::exists(path("in/1.txt")), "the file was moved");
    } else {
        // Missing: the folder failure, "dossier introuvable", then the file's own copy failure;
        // the folder is still never made.
        QCOMPARE(boxes().texts(), (QStringList{"Echec de création du dossier \r\n\r\nDOSSIER=\"" +
                                                   target + "\"\r\n\r\n(dossier introuvable)",
                                               failure(path("in/1.txt"), target + "1.txt",
                                                       "fichier ou dossier introuvable")}));
        QVERIFY2(!QFileInfo::exists(target), "no folder is made at the top of the file system");
        QCOMPARE(readAll(path("in/1.txt")), QByteArray("1"));
        QVERIFY(m_opened->urls.isEmpty());
        QCOMPARE(form().JvCheckListBox1->count(), 0);
    }
    QVERIFY2(!form().isVisible(), "the run ends as usual");
}

void TestFilingRun::replacedFilesGoToTheTrash()
{
    makeFile(path("one/a.txt"), "first");
    makeFile(path("two/a.txt"), "second");
    // b.txt already exists in the target and is replaced by the incoming one.
    makeFile(path("out/F/b.txt"), "old b");
    makeFile(path("in/b.txt"), "new b");
    // one/a.txt and two/a.txt share a destination, and the later one in the list ends up there.
    makeForm({path("one/a.txt"), path("two/a.txt"), path("in/b.txt")}, QStringLiteral("F"),
             path("out"));
    form().chk_PREFIX->setChecked(false);
    pressOK();
    QCOMPARE(boxes().shown.size(), 0); // replaced without a question
    QCOMPARE(readAll(path("out/F/a.txt")), QByteArray("second"));
    QCOMPARE(readAll(path("out/F/b.txt")), QByteArray("new b"));
    // Each source is trashed with its own contents.
    QCOMPARE(readAll(trashedEntryFor(path("one/a.txt"))), QByteArray("first"));
    QCOMPARE(readAll(trashedEntryFor(path("two/a.txt"))), QByteArray("second"));
    // What a copy replaced is never lost: it waits in the trash.
    const QString replacedB = trashedEntryFor(path("out/F/b.txt"));
    QVERIFY2(!replacedB.isEmpty(), "the replaced b.txt is in the trash");
    QCOMPARE(readAll(replacedB), QByteArray("old b"));
}

void TestFilingRun::targetKnownInAnotherCaseIsNotAddedAgain()
{
    makeFile(path("in/1.txt"), "1");
    makeForm({path("in/1.txt")}, QStringLiteral("F"), path("out"));
    form().chk_OPEN->setChecked(false);
    // The list already holds the target in lower case, "out/f/", which the run's "out/F/" must
    // match without a new entry.
    form().JvCheckListBox1->addEntry(QStringLiteral("/autre/"));
    form().JvCheckListBox1->addEntry(path("out/f/"));
    pressOK();
    QCOMPARE(form().JvCheckListBox1->count(), 2);
    // The entry keeps the case it was added with.
    QCOMPARE(form().JvCheckListBox1->item(1)->text(), path("out/f/"));
    QVERIFY2(m_opened->urls.isEmpty(), "Ouvrir le dossier à la fin is off");
}

void TestFilingRun::namesAListCannotHoldAreFiledButNotListed_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("name"); // as typed or pasted; the box upper-cases it
    // Every row puts a line break into the target path: in the root for the first, in the name for
    // the others.
    QTest::newRow("root with a line feed") << "r/a\nb"
                                           << "nl";
    QTest::newRow("name pasted with a line feed") << "r"
                                                  << "ligne\nsuite";
    QTest::newRow("name with a carriage return") << "r"
                                                 << "ligne\rsuite";
}

// A line break would split the entry into two bogus ones at the next start: the run files, and
// neither list takes the path or the name.
void TestFilingRun::namesAListCannotHoldAreFiledButNotListed()
{
    QFETCH(QString, root);
    QFETCH(QString, name);
    makeFile(path("in/1.txt"), "1");
    QVERIFY(QDir().mkpath(path(root)));
    makeForm({path("in/1.txt")}, name, path(root));
    form().chk_OPEN->setChecked(false);
    form().chk_PREFIX->setChecked(false);
    pressOK();
    // The names are ASCII, so asciiUpper matches the box's simple upper-casing: "ligne\nsuite"
    // becomes "LIGNE\nSUITE".
    const QString target = path(root) + '/' + kit::asciiUpper(name) + '/';
    QCOMPARE(readAll(target + "1.txt"), QByteArray("1"));
    QVERIFY2(!form().isVisible(), "the run ended as usual");
    QCOMPARE(boxes().texts(), QStringList{});
    const QString upper = kit::asciiUpper(name);
    // The expected name list follows listFileCanHold for the upper-cased name: the name alone when
    // it accepts it, empty when it refuses it.
    const QStringList names = kit::listFileCanHold(upper) ? QStringList{upper} : QStringList{};
    // The path list never takes the target, since every row's target holds a line break.
    QCOMPARE(form().JvCheckListBox1->count(), 0);
    QCOMPARE(form().EDIT_DOSSIER->count(), names.size());
    // The files as the next start reads them.
    QCOMPARE(kit::decodeListFile(readAll(kit_ini::GetAppDir() + "CHEMINS.TXT")).entries,
             QStringList{});
    // Both files are read back through decodeListFile, so an entry split by a line break would
    // show up as extra entries.
    QCOMPARE(kit::decodeListFile(readAll(kit_ini::GetAppDir() + "DOSSIERS.TXT")).entries, names);
}

void TestFilingRun::gaugeFollowsTheFiles()
{
    QStringList sources;
    // The 250 files are never made: every confirmation is declined, so none is copied.
    for (int i = 1; i <= 250; ++i)
        sources << path(QStringLiteral("in/%1.txt").arg(i));
    makeForm(sources, QStringLiteral("F"), path("out"));
    form().chk_Confirm->setChecked(true);
    QList<int> progress;
    QList<int> percent;
    bool visible = true;
    // Answers each box instead of showing it, recording the gauge as each confirmation appears.
    kit_Dialogs::setResponder([&](const kit_Dialogs::BoxRequest &) {
        progress << form().Gauge1->Progress();
        percent << form().Gauge1->PercentDone();
        visible = visible && form().Gauge1->isVisible();
        return TModalResult::mrCancel;
    });
    pressOK();
    QCOMPARE(progress.size(), 250);
    // The gauge counts the file being confirmed from 1: at the 100th of 250 it reads 100, and 100
    // / 250 gives 40 percent.
    QCOMPARE(progress.first(), 1);
    QCOMPARE(progress[99], 100);
    QCOMPARE(percent[99], 40);
    QCOMPARE(percent.last(), 100);
    QCOMPARE(form().Gauge1->MaxValue(), 250);
    QVERIFY(visible);
    // Visible at every box, hidden once the run ends.
    QVERIFY(form().Gauge1->isHidden());
}

void TestFilingRun::errorInTheLoopHidesTheGaugeAndKeepsTheWindow()
{
    makeFile(path("in/1.txt"), "1");
    makeForm({path("in/1.txt")}, QStringLiteral("F"), path("out"));
    form().chk_Confirm->setChecked(true);
    QStringList errorBoxes;
    kit_Dialogs::setResponder([&](const kit_Dialogs::BoxRequest &r) -> TModalResult {
        // The confirmation throws; any other box, such as the error box that follows, is recorded
        // and answered OK.
        if (r.kind == kit_Dialogs::TMsgDlgType::mtConfirmation)
            throw kit::Error(QStringLiteral("Plus de mémoire"));
        errorBoxes << r.text;
        return TModalResult::mrOk;
    });
    pressOK();
    // The message gains a full stop, as kit::errorBoxText gives for a message ending in a letter.
    QCOMPARE(errorBoxes, QStringList{"Plus de mémoire."});
    // After the error the gauge is hidden, the window stays, and nothing is opened or listed.
    QVERIFY(form().Gauge1->isHidden());
    QVERIFY2(form().isVisible(), "the window stays");
    QVERIFY2(!kit::quitRequested(), "the program is not asked to end");
    QVERIFY(m_opened->urls.isEmpty());
    QCOMPARE(form().JvCheckListBox1->count(), 0);
}

void TestFilingRun::focusCases_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("addItems");
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("closed");
    // Each row gives the expected AddItem executions, runs and whether the window closed; a run is
    // counted both by its warning box and by OK's clicked signal.
    QTest::newRow("mouse press on OK from the box: one run, at the press")
        << "press OK" << 2 << 1 << false;
    QTest::newRow("Tab out of the box: only AddItem") << "tab" << 1 << 0 << false;
    QTest::newRow("Enter in the box: one run, no exit") << "enter" << 1 << 1 << false;
    QTest::newRow("click on Abandonner from the box") << "cancel" << 1 << 0 << true;
    QTest::newRow("another window takes the focus: nothing") << "other window" << 0 << 0 << false;
}

void TestFilingRun::focusCases()
{
    QFETCH(QString, gesture);
    QFETCH(int, addItems);
    QFETCH(int, runs);
    QFETCH(bool, closed);
    makeFile(path("in/1.txt"), "1");
    // An empty name stops every run at its warning, so that runs can be counted.
    makeForm({path("in/1.txt")}, QString(), path("out"));
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    // The name box must hold the focus at the start, so every gesture leaves it from there.
    QCOMPARE(QApplication::focusWidget(), form().EDIT_DOSSIER);
    QSignalSpy added(form().AddItem, &TAction::executing);
    QSignalSpy okClicks(form().btnOK, &QPushButton::clicked);

    if (gesture == QLatin1String("press OK")) {
        // Press and release are sent apart, so that the box count can be read between them.
        QTest::mousePress(form().btnOK, Qt::LeftButton);
        QCOMPARE(boxes().shown.size(), 1); // the run started at the press
        QTest::mouseRelease(form().btnOK, Qt::LeftButton);
    } else if (gesture == QLatin1String("tab")) {
        QTest::keyClick(form().windowHandle(), Qt::Key_Tab);
    } else if (gesture == QLatin1String("enter")) {
        QTest::keyClick(form().windowHandle(), Qt::Key_Return);
        // Enter runs without moving the focus out of the name box.
        QCOMPARE(QApplication::focusWidget(), form().EDIT_DOSSIER);
    } else if (gesture == QLatin1String("cancel")) {
        QTest::mouseClick(form().btnCancel, Qt::LeftButton);
    } else {
        // Another window takes the activation and hands it back, with no key or click reaching the
        // form.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
    }
    QCOMPARE(added.count(), addItems);
    QCOMPARE(boxes().shown.size(), runs);
    QCOMPARE(okClicks.count(), runs);
    QCOMPARE(!form().isVisible(), closed);
    // No gesture moves the file: each run stops at the warning.
    QVERIFY(QFile::exists(path("in/1.txt")));
}

void TestFilingRun::racesAreReportedAndLoseNothing_data()
{
    QTest::addColumn<QString>("race");
    QTest::addColumn<QString>("reported"); // why, in the box; empty: no box
    // Each row is another program acting between the copy being written and being put in place;
    // the second column is the reason the box must give.
    QTest::newRow("a file appears at the destination during the copy: trashed, not reported")
        << "appears"
        << "";
    QTest::newRow("the source is saved again during the copy: it stays, reported")
        << "source saved"
        << "le fichier a changé pendant la copie";
    QTest::newRow("the file replaced cannot go to the trash: it stays, reported")
        << "untrashable"
        << "le fichier à remplacer n'a pas pu aller à la corbeille";
}

void TestFilingRun::racesAreReportedAndLoseNothing()
{
    QFETCH(QString, race);
    QFETCH(QString, reported);
    QString root = path("out");
    std::unique_ptr<QTemporaryDir> shm;
    // Only this row needs a root where the replaced file cannot be trashed.
    if (race == "untrashable") {
        // A tmpfs of the system's, where GIO keeps no trash.
        shm = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/rangeur-XXXXXX"));
        // Skipped when /dev/shm cannot be used or is no tmpfs, since the row then cannot show the
        // refusal.
        if (!shm->isValid() || QStorageInfo(shm->path()).fileSystemType() != "tmpfs")
            QSKIP("no tmpfs at /dev/shm");
        root = shm->path();
    }
    const QString source = path("in/a.txt");
    const QString destination = root + "/F/a.txt";
    makeFile(source, "as copied");
    // The file to be replaced must already be at the destination.
    if (race == "untrashable")
        makeFile(destination, "replaced");
    // Another program acts once the copy is written, before it is in place. The copy runs on a
    // thread of its own: the checks wait for the run's end.
    std::atomic<bool> renamed = false;
    // renamed is atomic because the seam sets it on the copy's thread while the test reads it
    // here.
    kit_FILE::setTestSeams({[&](kit_FILE::Step step) {
        if (step != kit_FILE::Step::CopyWritten)
            return;
        if (race == "appears") {
            // A file appears where the copy is about to land.
            makeFile(destination, "appeared");
        } else if (race == "source saved") {
            // The source is saved again by writing a new file and renaming it over the source,
            // which replaces it in one step.
            makeFile(path("in/saving.tmp"), "saved again");
            renamed = ::rename(QFile::encodeName(path("in/saving.tmp")).constData(),
                               QFile::encodeName(source).constData()) == 0;
        }
    }});
    // Removes the seam even when a check fails, so later tests copy without it.
    const auto resetSeams = qScopeGuard([] { kit_FILE::setTestSeams(); });
    makeForm({source}, QStringLiteral("F"), root);
    form().chk_PREFIX->setChecked(false);
    pressOK();

    QCOMPARE(boxes().texts(), reported.isEmpty()
                                  ? QStringList{}
                                  : QStringList{failure(source, destination, reported)});
    if (race == "appears") {
        // "appears": the copy takes the destination, the file that appeared is in the trash, and
        // the source is trashed as usual.
        QCOMPARE(readAll(destination), QByteArray("as copied"));
        QCOMPARE(readAll(trashedEntryFor(destination)), QByteArray("appeared"));
        QCOMPARE(readAll(trashedEntryFor(source)), QByteArray("as copied"));
    } else if (race == "source saved") {
        // "source saved": the new save is kept in place, the copy made stays, and the source is
        // not trashed.
        QVERIFY(renamed);
        QCOMPARE(readAll(source), QByteArray("saved again"));
        QCOMPARE(readAll(destination), QByteArray("as copied")); // the copy made stays
        QCOMPARE(trashedEntryFor(source), QString());
    } else {
        // "untrashable": the replaced file and the source both stay as they were.
        QCOMPARE(readAll(destination), QByteArray("replaced"));
        QCOMPARE(readAll(source), QByteArray("as copied"));
    }
    QVERIFY2(!form().isVisible(), "the run ends as usual");
}

void TestFilingRun::windowPaintsAndTakesNoInputDuringACopy()
{
    // Over 1 MiB together: a few small files are moved at once, without the threads.
    const QByteArray a(600 * 1024, 'a');
    const QByteArray b(600 * 1024, 'b');
    makeFile(path("in/a.txt"), a);
    makeFile(path("in/b.txt"), b);
    // The first copy waits, on its own thread, until the window has been seen painting.
    std::atomic<bool> copying = false;
    // Both flags are atomic because the seam on the copy's thread and the timer on the window's
    // thread share them.
    std::atomic<bool> release = false;
    kit_FILE::setTestSeams({[&](kit_FILE::Step step) {
        // exchange lets only the first CopyWritten wait; later calls see true and return at once.
        if (step != kit_FILE::Step::CopyWritten || copying.exchange(true))
            return;
        // The wait ends after 10 seconds at most, so a run whose window never paints cannot hang.
        QDeadlineTimer deadline(10000);
        while (!release && !deadline.hasExpired())
            QThread::msleep(1);
    }});
    const auto resetSeams = qScopeGuard([] { kit_FILE::setTestSeams(); });
    makeForm({path("in/a.txt"), path("in/b.txt")}, QStringLiteral("F"), path("out"));
    form().chk_PREFIX->setChecked(false);
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    PaintCounter counter;
    form().installEventFilter(&counter);
    QSignalSpy added(form().AddItem, &TAction::executing);
    QSignalSpy cancelClicks(form().btnCancel, &QPushButton::clicked);
    QSignalSpy okClicks(form().btnOK, &QPushButton::clicked);
    bool painted = false;
    int paintsBefore = -1;
    QTimer poll;
    // The timer fires every 5 ms during pressOK, which returns only at the run's end, so the
    // window's event loop must keep turning while the copy waits.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!copying)
            return;
        // First tick after the copy started: send the input, note the paint count, then ask for a
        // repaint.
        if (paintsBefore < 0) {
            // Keys that would start a second run, cancel or close, and clicks on both buttons.
            QWindow *window = form().windowHandle();
            QTest::keyClick(window, Qt::Key_Return);
            QTest::keyClick(window, Qt::Key_Escape);
            QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
            for (QPushButton *button : {form().btnCancel, form().btnOK})
                QTest::mouseClick(window, Qt::LeftButton, {},
                                  button->mapTo(&form(), button->rect().center()));
            QTest::mouseClick(window, Qt::RightButton, {}, QPoint(20, 20));
            paintsBefore = counter.paints;
            form().update();
            return;
        }
        // A later tick that sees more paints than noted frees the copy.
        if (counter.paints > paintsBefore) {
            painted = true;
            release = true;
        }
    });
    poll.start(5);
    // Frees the copy after 5 seconds even without a paint, so the test then fails at the painted
    // check instead of waiting out the seam's deadline.
    QTimer::singleShot(5000, this, [&] { release = true; });
    pressOK();
    poll.stop();

    QVERIFY2(painted, "the window painted while a copy was under way");
    // The counts are those of the single run: none of the keys or clicks sent during the copy ran
    // AddItem, clicked a button or showed a box.
    QCOMPARE(added.count(), 1);
    QCOMPARE(okClicks.count(), 1);
    QCOMPARE(cancelClicks.count(), 0);
    QVERIFY(boxes().shown.isEmpty());
    // Both files are filed in full once the copy is freed.
    QCOMPARE(readAll(path("out/F/a.txt")), a);
    QCOMPARE(readAll(path("out/F/b.txt")), b);
    QVERIFY2(!form().isVisible(), "the run ended as usual");
    QVERIFY(kit::quitRequested());
}

void TestFilingRun::failuresAreReportedInOrderAndHoldTheWork_data()
{
    QTest::addColumn<bool>("oneProcessor");
    QTest::newRow("a copier and a trasher") << false;
    // A single thread copies and trashes each file in turn.
    QTest::newRow("one processor") << true;
}

void TestFilingRun::failuresAreReportedInOrderAndHoldTheWork()
{
    QFETCH(bool, oneProcessor);
    // Pinned for the whole test; the optional's destructor restores the saved processors at its
    // end.
    std::optional<OnOneProcessor> pinned;
    if (oneProcessor)
        pinned.emplace();
    // 0, 2, 4 and 5 move; 1 is missing and 3 is a folder: two failures in the middle.
    QStringList sources;
    for (int i = 0; i < 6; ++i)
        sources << path(QStringLiteral("in/%1.txt").arg(i));
    for (int i : {0, 2, 4, 5})
        makeFile(sources[i], QByteArray::number(i));
    // mkpath makes "3.txt" a folder, so that item is dropped as a folder.
    QDir().mkpath(sources[3]);
    // The trash takes the sources in the order of the files: each one trashed is the first of
    // those left.
    QStringList trashedInTurn;
    kit_FILE::setTestSeams({[&](kit_FILE::Step step) {
        if (step == kit_FILE::Step::SourceToTrash)
            trashedInTurn << QDir(path("in")).entryList(QDir::Files, QDir::Name).value(0);
    }});
    const auto resetSeams = qScopeGuard([] { kit_FILE::setTestSeams(); });
    makeForm(sources, QStringLiteral("F"), path("out"));
    form().chk_PREFIX->setChecked(false);
    // While a failure is shown, no later file has been touched.
    QStringList texts;
    QStringList copiedAtEachBox;
    QList<bool> gaugeAtEachBox; // a few small files show it only with a box
    kit_Dialogs::setResponder([&](const kit_Dialogs::BoxRequest &box) {
        texts << box.text;
        // What the target holds when each box appears: a failure must be shown before any later
        // file is copied.
        copiedAtEachBox << QDir(path("out/F")).entryList(QDir::Files, QDir::Name).join(' ');
        gaugeAtEachBox << form().Gauge1->isVisible();
        return TModalResult::mrOk;
    });
    pressOK();

    // Failures come in file order: 1 while only 0 is copied, 3 while 0 and 2 are.
    QCOMPARE(texts, (QStringList{
                        failure(sources[1], path("out/F/1.txt"), "fichier ou dossier introuvable"),
                        failure(sources[3], path("out/F/3.txt"), "c'est un dossier")}));
    QCOMPARE(copiedAtEachBox, (QStringList{"0.txt", "0.txt 2.txt"}));
    // Each failure box is shown with the gauge visible, and the gauge is hidden after the run.
    QCOMPARE(gaugeAtEachBox, (QList<bool>{true, true}));
    QVERIFY(form().Gauge1->isHidden());
    // The sources are trashed in list order in both rows, pinned or not.
    QCOMPARE(trashedInTurn, (QStringList{"0.txt", "2.txt", "4.txt", "5.txt"}));
    for (int i : {0, 2, 4, 5})
        QCOMPARE(readAll(path(QStringLiteral("out/F/%1.txt").arg(i))), QByteArray::number(i));
    QVERIFY(QDir(sources[3]).exists());
    QVERIFY(!form().isVisible());
}

void TestFilingRun::sourcesTheTrashRefusesAreReportedAndKept_data()
{
    QTest::addColumn<bool>("alone");
    QTest::newRow("between two files that move") << false;
    // One small file: moved on the window's thread.
    QTest::newRow("alone") << true;
}

// A source on a file system without a trash cannot go there: the run says why and that the
// file now exists twice, goes on with the next file once the box is closed, and keeps both.
void TestFilingRun::sourcesTheTrashRefusesAreReportedAndKept()
{
    QFETCH(bool, alone);
    // A small tmpfs mounted at "shelf" for the test's life; skipped, with the reason, when it
    // cannot be mounted.
    Tmpfs shelf(path("shelf"), "size=1m");
    if (!shelf.isMounted())
        QSKIP(qPrintable(shelf.errorText()));
    // The reason is the platform's: the one it gives for a file there.
    const QString probe = path("shelf/probe");
    makeFile(probe, "probe");
    kit_FILE::FileIdentity probeRead;
    // CopyFileOver fills probeRead with the identity of the file as read, which SendToRecycleBin
    // is then given.
    QVERIFY(kit_FILE::CopyFileOver(probe, path("probe copy"), &probeRead));
    kit_FILE::TrashFailure why = kit_FILE::TrashFailure::None;
    QVERIFY2(kit_FILE::SendToRecycleBin(probe, probeRead, {}, &why) ==
                 kit_FILE::TrashResult::Failed,
             "a tmpfs keeps no trash: a file there must stay in place");
    // The platform's reason is kept in why and used below to build the expected box text.
    QCOMPARE(why, kit_FILE::TrashFailure::NoTrashHere);
    QCOMPARE(readAll(probe), QByteArray("probe"));

    const QString kept = path("shelf/b.txt");
    makeFile(kept, "b");
    // Alone, b.txt is the only file; otherwise it sits between a.txt and c.txt.
    const QStringList sources =
        alone ? QStringList{kept} : QStringList{path("in/a.txt"), kept, path("in/c.txt")};
    for (const QString &s : sources) {
        if (s != kept)
            makeFile(s, QFileInfo(s).fileName().toUtf8());
    }
    makeForm(sources, QStringLiteral("F"), path("out"));
    form().chk_PREFIX->setChecked(false);
    QStringList texts;
    QStringList inPlaceAtTheBox;
    kit_Dialogs::setResponder([&](const kit_Dialogs::BoxRequest &box) {
        texts << box.text;
        inPlaceAtTheBox << QDir(path("in")).entryList(QDir::Files, QDir::Name).join(' ');
        return TModalResult::mrOk;
    });
    pressOK();

    const QString copy = path("out/F/b.txt");
    // The box names the kept source, the reason from WhyNotTrashed, and its copy as a second
    // instance of the file.
    QCOMPARE(texts, QStringList{"Echec mise à la corbeille :\r\n\r\n" + kept + "\r\n\r\n(" +
                                kit_FILE::WhyNotTrashed(why) +
                                ")\r\n\r\nLe fichier reste à sa place ; sa copie\r\n\r\n" + copy +
                                "\r\n\r\nen est un second exemplaire."});
    QCOMPARE(readAll(kept), QByteArray("b"));
    QCOMPARE(readAll(copy), QByteArray("b"));
    // Both the source on the tmpfs and its copy stay, and nothing of it reaches the trash.
    QCOMPARE(trashedEntryFor(kept), QString());
    if (!alone) {
        // The file before was moved; the one after waited for the box, then moved.
        QCOMPARE(inPlaceAtTheBox, QStringList{"c.txt"});
        for (const QString name : {"a.txt", "c.txt"}) {
            QCOMPARE(readAll(path("out/F/" + name)), name.toUtf8());
            QCOMPARE(readAll(trashedEntryFor(path("in/" + name))), name.toUtf8());
        }
    }
    // The run ends as after a failed copy: the folder is opened and remembered.
    const QString target = path("out/F/");
    QCOMPARE(m_opened->urls, QList<QUrl>{QUrl::fromLocalFile(target)});
    QCOMPARE(form().JvCheckListBox1->count(), 1);
    QVERIFY2(!form().isVisible(), "the run ends as usual");
}

RANGEUR_FS_TEST_MAIN(TestFilingRun)
#include "tst_filingrun.moc"
