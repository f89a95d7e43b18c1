/*
 * Tests kit_FILE::SendToRecycleBin by making files in a QTemporaryDir, sending one to the trash,
 * and then checking both the folder and the trash through the FileHelpers functions. Some tests
 * call the plain form, which returns something testable as a bool. Others take a FileIdentity from
 * identityOf first, change the file, and expect a TrashResult telling whether the file found is
 * still the one read. One test passes a callback that swaps the file while the trash runs. The
 * last tests run an external helper under a system-call tracer, and check that gio can list and
 * restore the entries written.
 */
#include "FileHelpers.h"
#include "FileSystemFaults.h"
#include "SystemCallTrace.h"
#include "kit_FILE.h"

#include <QApplication>
#include <QtTest>
#include <algorithm>
#include <sys/stat.h>

namespace {

// A link counts as present even when its target is gone, because QFileInfo::exists follows the
// link and would report false for a dangling one.
bool presentAsIs(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace

// Every trash test uses the process's private home: GIO keeps the home it first saw.
class TestTrash : public QObject {
    Q_OBJECT
private slots:
    void trashesWithItsOriginalPath_data();
    void trashesWithItsOriginalPath();
    void linkIsTrashedAsALink();
    void dotDotIsResolvedThroughLinks();
    void relativePathIsRecordedInFull();
    void refusedNamesStayInPlace_data();
    void refusedNamesStayInPlace();
    void untrashableFileStaysInPlace();
    void trashesOnlyTheFileRead_data();
    void trashesOnlyTheFileRead();
    void strayFileInTheTrashIsNeverReplaced();
    void replacedDuringTheTrashStaysInPlace_data();
    void replacedDuringTheTrashStaysInPlace();
    void longNamesAreTrashed_data();
    void longNamesAreTrashed();
    void interruptedWriteOfTheInfoFileGoesOn_data();
    void interruptedWriteOfTheInfoFileGoesOn();
    void desktopTrashListsAndRestoresOurEntries();
};

// Each name has to come back byte for byte from the recorded path. "%20" and "%C3%A9" already look
// encoded, so they would be decoded a second time if the percent signs were not escaped on
// writing.
void TestTrash::trashesWithItsOriginalPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << "plain.txt";
    QTest::newRow("spaces") << "a name with spaces.pdf";
    QTest::newRow("percent signs, as if already encoded") << "100% net %20 %C3%A9.txt";
    QTest::newRow("accents") << "Facture été n°3 — Noël.pdf";
}

void TestTrash::trashesWithItsOriginalPath()
{
    QFETCH(QString, name);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(name);
    const QByteArray content = "content of " + name.toUtf8();
    makeFile(path, content);

    // The plain form is used as a bool here. Content and listing are checked afterwards, so a file
    // that is merely deleted fails.
    QVERIFY(kit_FILE::SendToRecycleBin(path));

    QVERIFY2(!QFileInfo::exists(path), "the file has left its folder");
    const QString entry = trashedEntryFor(path);
    QVERIFY2(!entry.isEmpty(), "the trash records the original path");
    QCOMPARE(readAll(entry), content);
    QString error;
    const QStringList listed = trashListOriginalPaths(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(listed.contains(path), qPrintable(listed.join('\n')));
}

void TestTrash::linkIsTrashedAsALink()
{
    QTemporaryDir tmp;
    const QString target = tmp.filePath("target.txt");
    const QString link = tmp.filePath("link.txt");
    makeFile(target, "the target");
    QVERIFY(QFile::link(target, link));

    QVERIFY(kit_FILE::SendToRecycleBin(link));

    QVERIFY2(!presentAsIs(link), "the link has left its folder");
    QCOMPARE(readAll(target), QByteArray("the target"));
    const QString entry = trashedEntryFor(link);
    QVERIFY2(QFileInfo(entry).isSymLink(), "the trash holds the link, not a copy of its target");
    // The link was made with an absolute target, so moving it into the trash leaves it pointing at
    // the same file.
    QCOMPARE(QFileInfo(entry).symLinkTarget(), target);
    QString error;
    QVERIFY2(trashListOriginalPaths(&error).contains(link), qPrintable(error));
}

void TestTrash::dotDotIsResolvedThroughLinks()
{
    // a/link -> b/deep, so a/link/../victim.txt is b/victim.txt for the system, and would be
    // a/victim.txt if ".." were taken away by text.
    QTemporaryDir tmp;
    QVERIFY2(QDir(tmp.path()).mkpath("a"), "folder a");
    QVERIFY2(QDir(tmp.path()).mkpath("b/deep"), "folder b/deep");
    QVERIFY(QFile::link(tmp.filePath("b/deep"), tmp.filePath("a/link")));
    makeFile(tmp.filePath("a/victim.txt"), "must stay");
    makeFile(tmp.filePath("b/victim.txt"), "the one named");

    // Only the system's resolution of ".." through a/link names b/victim.txt. Dropping "link/.."
    // as text would trash a/victim.txt instead.
    QVERIFY(kit_FILE::SendToRecycleBin(tmp.filePath("a/link/../victim.txt")));

    QCOMPARE(readAll(tmp.filePath("a/victim.txt")), QByteArray("must stay"));
    QVERIFY(!QFileInfo::exists(tmp.filePath("b/victim.txt")));
    // The entry is looked up under the resolved path, b/victim.txt, which is where the recorded
    // path must point.
    QCOMPARE(readAll(trashedEntryFor(tmp.filePath("b/victim.txt"))), QByteArray("the one named"));
}

void TestTrash::relativePathIsRecordedInFull()
{
    // A relative Path in the home trash would be read against the trash's own folder.
    QTemporaryDir tmp;
    QVERIFY2(QDir(tmp.path()).mkpath("sub"), "folder sub");
    makeFile(tmp.filePath("sub/relative.txt"), "named from its folder");
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp.path()));
    // The relative path is read against the current folder, which is tmp only for this one call.
    const bool sent = kit_FILE::SendToRecycleBin(QStringLiteral("sub/relative.txt"));
    // The old folder is put back before any QVERIFY can return early. Otherwise the process would
    // stay in a folder that QTemporaryDir deletes.
    QVERIFY(QDir::setCurrent(before));

    QVERIFY(sent);
    // The expected path goes through canonicalPath, since the recorded path is compared in
    // resolved form and tmp's own path may pass through a link.
    const QString path = QDir(tmp.path()).canonicalPath() + "/sub/relative.txt";
    QCOMPARE(readAll(trashedEntryFor(path)), QByteArray("named from its folder"));
    QString error;
    const QStringList listed = trashListOriginalPaths(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(listed.contains(path), qPrintable(listed.join('\n')));
}

// Every row builds a path that must be refused. With "empty", path is left as an empty QString.
void TestTrash::refusedNamesStayInPlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("empty path") << "empty";
    QTest::newRow("name decoded with a replacement character") << "undecodable";
    QTest::newRow("trailing separator after a file") << "slash";
}

void TestTrash::refusedNamesStayInPlace()
{
    QFETCH(QString, kind);
    QTemporaryDir tmp;
    // latin1 is built for every row, but only the "undecodable" row creates its file.
    Latin1NamedFile latin1(tmp.path());
    QString path;
    if (kind == "missing") {
        path = tmp.filePath("missing.txt");
    } else if (kind == "undecodable") {
        // The real file's name is Latin-1; its decoded text would name this other file.
        QVERIFY2(latin1.create(), qPrintable(latin1.errorText()));
        path = latin1.decodedPath();
        makeFile(path, "another file");
    } else if (kind == "slash") {
        makeFile(tmp.filePath("file.txt"), "a file");
        path = tmp.filePath("file.txt") + '/';
    }
    // QDir::System is included so that links and special files are counted as well. The trash's
    // entry count is taken too, so a refusal that still wrote something would show.
    const QStringList before = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::System);
    const int trashedBefore = trashEntryCount();

    QCOMPARE(kit_FILE::SendToRecycleBin(path), false);

    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::System), before);
    QCOMPARE(trashEntryCount(), trashedBefore);
}

void TestTrash::untrashableFileStaysInPlace()
{
    QTemporaryDir tmp;
    // The tmpfs is written while still writable, then remounted read-only, so moving the file out
    // of it has to fail.
    Tmpfs tmpfs(tmp.filePath("ro"), "size=64k");
    if (!tmpfs.isMounted())
        QSKIP(qPrintable("cannot mount a tmpfs: " + tmpfs.errorText()));
    const QString path = tmp.filePath("ro/kept.txt");
    makeFile(path, "kept");
    QVERIFY(tmpfs.remountReadOnly());

    QCOMPARE(kit_FILE::SendToRecycleBin(path), false);
    QCOMPARE(readAll(path), QByteArray("kept"));
}

// Each row applies a change after the identity is taken and gives the TrashResult expected. Only
// an untouched file, or a link to it, may be trashed.
void TestTrash::trashesOnlyTheFileRead_data()
{
    using kit_FILE::TrashResult;
    QTest::addColumn<QString>("change");
    QTest::addColumn<TrashResult>("result");
    QTest::newRow("unchanged") << "none" << TrashResult::Trashed;
    QTest::newRow("read through a link: the link goes, its target stays")
        << "link" << TrashResult::Trashed;
    QTest::newRow("saved again by rename") << "rename" << TrashResult::NotTheFileRead;
    QTest::newRow("written again in place, same size")
        << "same size" << TrashResult::NotTheFileRead;
    QTest::newRow("grown in place, its time put back")
        << "same time" << TrashResult::NotTheFileRead;
    QTest::newRow("removed") << "removed" << TrashResult::NotTheFileRead;
    QTest::newRow("on a file system without a trash") << "untrashable" << TrashResult::Failed;
}

void TestTrash::trashesOnlyTheFileRead()
{
    QFETCH(QString, change);
    QFETCH(kit_FILE::TrashResult, result);
    QTemporaryDir tmp;
    // Only the "untrashable" row mounts a tmpfs, and file is placed inside it for that row alone.
    std::unique_ptr<Tmpfs> tmpfs;
    if (change == "untrashable") {
        tmpfs = std::make_unique<Tmpfs>(tmp.filePath("mounted"), "size=64k");
        if (!tmpfs->isMounted())
            QSKIP(qPrintable("cannot mount a tmpfs: " + tmpfs->errorText()));
    }
    const QString file = tmp.filePath(tmpfs ? "mounted/file.txt" : "file.txt");
    QString path = file;
    makeFile(file, "as read");
    // The identity is taken from the file as first written, before any row's change.
    const kit_FILE::FileIdentity read = identityOf(file);

    if (change == "link") {
        path = tmp.filePath("link.txt");
        QVERIFY(QFile::link(file, path));
    } else if (change == "rename") {
        makeFile(tmp.filePath("saving.tmp"), "saved again");
        // rename puts a new file under the old name, as a save by rename does, so the name is
        // unchanged but the file is another.
        QCOMPARE(::rename(QFile::encodeName(tmp.filePath("saving.tmp")).constData(),
                          QFile::encodeName(file).constData()),
                 0);
    } else if (change == "same size") {
        // "as READ" has the same 7 bytes as "as read", so a check on size alone would not see the
        // change.
        makeFile(file, "as READ", 0644, 1700000000);
    } else if (change == "same time") {
        // The content grows from 7 to 17 bytes.
        makeFile(file, "as read, and more");
    } else if (change == "removed") {
        QVERIFY(QFile::remove(file));
    }
    // The contents are read through path, which is the link in the "link" row, for comparison when
    // the trash is refused.
    const QByteArray before = readAll(path);
    const int trashedBefore = trashEntryCount();

    QCOMPARE(kit_FILE::SendToRecycleBin(path, read), result);

    if (result == kit_FILE::TrashResult::Trashed) {
        QVERIFY2(!presentAsIs(path), "gone from its folder");
        QCOMPARE(readAll(trashedEntryFor(path)), QByteArray("as read"));
        QString error;
        QVERIFY2(trashListOriginalPaths(&error).contains(path), qPrintable(error));
        // Only the link went to the trash, so the file it pointed to must be intact.
        if (change == "link")
            QCOMPARE(readAll(file), QByteArray("as read"));
    } else {
        // On refusal or failure, the path reads as before and the trash count is unchanged.
        QCOMPARE(readAll(path), before);
        QCOMPARE(trashEntryCount(), trashedBefore);
    }
}

void TestTrash::strayFileInTheTrashIsNeverReplaced()
{
    // Other tools leave files in the trash without an info file: their names are not free.
    QTemporaryDir tmp;
    // The stray file sits in the home trash's files/ folder under the same name as the source,
    // with no info file beside it.
    const QString files = trashFolder() + QStringLiteral("/files/");
    QVERIFY(QDir().mkpath(files));
    makeFile(files + "stray report.pdf", "left by another tool");
    const QString path = tmp.filePath("stray report.pdf");
    makeFile(path, "the source");

    // Trashed is expected, so the entry must take another name rather than overwrite the stray
    // one.
    QCOMPARE(kit_FILE::SendToRecycleBin(path, identityOf(path)), kit_FILE::TrashResult::Trashed);

    QCOMPARE(readAll(files + "stray report.pdf"), QByteArray("left by another tool"));
    QCOMPARE(readAll(trashedEntryFor(path)), QByteArray("the source"));
    QString error;
    QVERIFY2(trashListOriginalPaths(&error).contains(path), qPrintable(error));
}

void TestTrash::replacedDuringTheTrashStaysInPlace_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("a file, saved again by rename") << false;
    QTest::newRow("a link, pointed elsewhere") << true;
}

void TestTrash::replacedDuringTheTrashStaysInPlace()
{
    // An editor saves between the last look at the file and its move: the new version must stay
    // where it is, and the trash gain nothing.
    QFETCH(bool, throughLink);
    QTemporaryDir tmp;
    const QString file = tmp.filePath("doc.txt");
    makeFile(file, "as read");
    const kit_FILE::FileIdentity read = identityOf(file);
    const QString path = throughLink ? tmp.filePath("link.txt") : file;
    if (throughLink)
        QVERIFY(QFile::link(file, path));
    const QString other = tmp.filePath("other.txt");
    makeFile(other, "saved again");
    // The replacement is staged as a copy for the file row and as a link to other.txt for the link
    // row. Renaming it then replaces path in one step.
    const QString saving = tmp.filePath("saving");
    if (throughLink)
        QVERIFY(QFile::link(other, saving));
    else
        QVERIFY(QFile::copy(other, saving));
    const int trashedBefore = trashEntryCount();
    bool saved = false;

    // The callback runs during the trash with an identity and a path, which are ignored here, and
    // renames the staged file over path.
    const kit_FILE::TrashResult result = kit_FILE::SendToRecycleBin(
        path, read, [&](const kit_FILE::FileIdentity &, const QString &) {
            saved = ::rename(QFile::encodeName(saving).constData(),
                             QFile::encodeName(path).constData()) == 0;
        });

    // saved confirms that the callback did run and that the replacement happened.
    QVERIFY(saved);
    QCOMPARE(result, kit_FILE::TrashResult::NotTheFileRead);
    QCOMPARE(readAll(path), QByteArray("saved again"));
    if (throughLink)
        QCOMPARE(QFileInfo(path).symLinkTarget(), other);
    QCOMPARE(trashEntryCount(), trashedBefore);
    // No entry records path, so nothing from the new version reached the trash.
    QVERIFY(trashedEntriesFor(path).isEmpty());
}

void TestTrash::longNamesAreTrashed_data()
{
    QTest::addColumn<QString>("name");
    // 250 bytes plus ".pdf" makes a 254-byte name.
    QTest::newRow("250 ASCII characters and an extension") << QString(250, u'n') + ".pdf";
    // "é" is 2 bytes in UTF-8, so 125 × 2 + 4 also makes 254 bytes.
    QTest::newRow("accents, 254 bytes") << QString(125, u'\u00e9') + ".txt";
}

void TestTrash::longNamesAreTrashed()
{
    QFETCH(QString, name);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(name);
    makeFile(path, "long");

    QCOMPARE(kit_FILE::SendToRecycleBin(path, identityOf(path)), kit_FILE::TrashResult::Trashed);

    QVERIFY(!QFileInfo::exists(path));
    const QString entry = trashedEntryFor(path);
    QVERIFY2(!entry.isEmpty(), "the info file keeps the whole path");
    QCOMPARE(readAll(entry), QByteArray("long"));
    // At most 245 bytes, the entry name plus the 10-byte ".trashinfo" suffix of its info file
    // still fits in 255 bytes.
    QVERIFY(QFileInfo(entry).fileName().toUtf8().size() <= 245);
    QString error;
    QVERIFY2(trashListOriginalPaths(&error).contains(path), qPrintable(error));
}

void TestTrash::interruptedWriteOfTheInfoFileGoesOn_data()
{
    // With "named", the helper receives "--named" in front of the path.
    QTest::addColumn<bool>("named");
    QTest::newRow("unnamed info file") << false;
    QTest::newRow("info file under its name") << true;
}

// A signal may interrupt a write to a network or FUSE file system before it wrote anything:
// that is no reason to keep the file out of the trash.
void TestTrash::interruptedWriteOfTheInfoFileGoesOn()
{
    QFETCH(bool, named);
    QTemporaryDir tmp;
    const QString path = tmp.filePath("interrupted.txt");
    makeFile(path, "interrupted");
    QStringList arguments{path};
    if (named)
        arguments.prepend(QStringLiteral("--named"));

    // The helper writes nothing before the info file.
    const SystemCallTrace trace =
        traceSystemCalls(QStringLiteral(TRASH_FILE), arguments,
                         {QStringLiteral("-e"), QStringLiteral("trace=write"), QStringLiteral("-e"),
                          QStringLiteral("inject=write:error=EINTR:when=1")});
    // A tracer that cannot attach skips the test rather than failing it.
    if (trace.refused)
        QSKIP(qPrintable(trace.errorText));
    QVERIFY2(trace.errorText.isEmpty(), qPrintable(trace.errorText));
    // The first write seen has to target the info folder and carry the injected error, or the test
    // would prove nothing.
    QVERIFY2(!trace.calls.isEmpty() &&
                 trace.calls.first().arguments.contains(trashFolder() + "/info/") &&
                 trace.calls.first().result.contains(QStringLiteral("INJECTED")),
             "the info file's first write is interrupted");

    // The helper's exit code is 0 despite the interrupted write, and its output is shown when it
    // is not.
    QVERIFY2(trace.exitCode == 0, (trace.output + trace.errors).constData());
    QVERIFY2(!QFileInfo::exists(path), "the file has left its folder");
    QCOMPARE(readAll(trashedEntryFor(path)), QByteArray("interrupted"));
    QString error;
    const QStringList listed = trashListOriginalPaths(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(listed.contains(path), qPrintable(listed.join('\n')));
}

namespace {

// gio prints the bytes of a path that are not ASCII as "\\xHH".
QString unescapedPath(const QString &printed)
{
    // Worked example: "\\xC3\\xA9" yields the bytes C3 A9, which decode as "é". Other characters
    // are copied through as their UTF-8 bytes.
    QByteArray bytes;
    const QByteArray text = printed.toUtf8();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // i + 3 < size requires all four characters "\\xHH" to be present, and i += 3 together
        // with the loop's ++i skips all four.
        if (text.mid(i, 2) == "\\x" && i + 3 < text.size()) {
            bytes += char(text.mid(i + 2, 2).toInt(nullptr, 16));
            i += 3;
        } else {
            bytes += text[i];
        }
    }
    return QString::fromUtf8(bytes);
}

} // namespace

void TestTrash::desktopTrashListsAndRestoresOurEntries()
{
    // A missing gio fails the test instead of skipping it, and the message points to the setup
    // script.
    const QString gioMissing = gioTrashMissing();
    QVERIFY2(gioMissing.isEmpty(),
             qPrintable("the desktop's trash service: " + gioMissing + " (scripts/setup --test)"));
    QTemporaryDir tmp;
    // The names mix non-ASCII text, percent signs, brackets, a hash, and a 254-byte name.
    const QStringList paths{tmp.filePath("facture n°3 100% été.pdf"),
                            tmp.filePath("100% net [2] #3.txt"),
                            tmp.filePath(QString(250, u'x') + ".txt")};
    for (const QString &path : paths) {
        // Each file holds its own name, so a restored file shows that it came back to the right
        // path.
        makeFile(path, QFileInfo(path).fileName().toUtf8());
        QVERIFY(kit_FILE::SendToRecycleBin(path));
    }

    bool ran = false;
    const QString output = gioTrash({QStringLiteral("--list")}, &ran);
    QVERIFY2(ran, qPrintable(output));
    // The lines are split on '\n' before searching.
    const QStringList listed = output.split(u'\n');
    for (const QString &path : paths) {
        // Each line is "trash:///NAME<tab>/original/path".
        const auto line = std::find_if(listed.begin(), listed.end(), [&](const QString &l) {
            // Section 1 is the printed original path after the tab, unescaped before comparing.
            return unescapedPath(l.section(u'\t', 1)) == path;
        });
        QVERIFY2(line != listed.end(), qPrintable(listed.join('\n')));
        // This GLib's restore writes a name that is not ASCII escaped, whoever trashed it.
        if (std::any_of(path.begin(), path.end(), [](QChar c) { return c.unicode() > 0x7f; }))
            continue;
        // Section 0 is the trash URI, which is what --restore takes.
        const QString restored =
            gioTrash({QStringLiteral("--restore"), line->section(u'\t', 0, 0)}, &ran);
        QVERIFY2(ran, qPrintable("gio trash --restore " + *line + ": " + restored));
        QCOMPARE(readAll(path), QFileInfo(path).fileName().toUtf8());
        // After a restore, no entry may still record path.
        QVERIFY(trashedEntriesFor(path).isEmpty());
    }
}

RANGEUR_FS_TEST_MAIN(TestTrash)
#include "tst_trash.moc"
