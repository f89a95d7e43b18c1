// The text rules under the undo: a filing run's journal, and the trash's info files.
#include "kit_JournalText.h"
#include "kit_TrashInfo.h"

#include <QTimeZone>
#include <QtTest>

using kit::JournalRecord;
using Kind = kit::JournalRecord::Kind;

// Registers JournalRecord as a metatype so the QTest data columns below can carry whole records by
// value.
Q_DECLARE_METATYPE(kit::JournalRecord)

namespace {

// Builds a Copying record for one file number, with fixed identity and copy stamps that differ
// only in their second field (131 against 977). That lets a test tell the source's stamps from the
// copy's.
JournalRecord copying(int file, const QString &source, const QString &destination)
{
    JournalRecord r;
    r.kind = Kind::Copying;
    r.file = file;
    r.path = source;
    r.destination = destination;
    r.identity = {2049, 131, 65536, 1700000000, 123456789, 0, 0};
    r.copy = {2049, 977, 65536, 1700000000, 123456789, 0, 0};
    return r;
}

// Sets only the kind and file number. The default of -1 serves the kinds whose lines carry no
// number: run, undoing and finished, as the data table shows.
JournalRecord simple(Kind kind, int file = -1)
{
    JournalRecord r;
    r.kind = kind;
    r.file = file;
    return r;
}

// Gives a complete journal: the header, a run line, one file's copying and its trashing. Every
// name holds a space, a line break and a percent sign, so encoding is exercised on each path. The
// trashing's stamps differ from the copying's in their last two fields, so a summary shows which
// record it kept.
QByteArray aRun()
{
    JournalRecord run = simple(Kind::Run);
    run.started = QDateTime(QDate(2026, 12, 10), QTime(18, 42, 7, 5), QTimeZone(3600));
    run.path = QStringLiteral("/home/u/Docs/FACTURES/");
    JournalRecord trashing = simple(Kind::Trashing, 0);
    trashing.identity = {2049, 131, 65536, 1700000000, 123456789, 1700000001, 5};
    trashing.copy = {2049, 977, 65536, 1700000000, 123456789, 1700000002, 7};
    trashing.trashEntry = QStringLiteral("/home/u/.local/share/Trash/files/a b\n%c.2.pdf");
    return kit::journalHeader() + kit::journalLine(run) +
           kit::journalLine(copying(0, QStringLiteral("/home/u/Scans/a b\n%c.pdf"),
                                    QStringLiteral("/home/u/Docs/FACTURES/a b\n%c.pdf"))) +
           kit::journalLine(trashing);
}

} // namespace

class TestJournalText : public QObject {
    Q_OBJECT
private slots:
    // Reading a journal and writing its records again must give the same bytes. The summary folds
    // the copying and trashing lines of file 0 into a single file entry.
    void everyRecordReadsBack()
    {
        const QByteArray text = aRun();
        const kit::JournalReading reading = kit::readJournal(text);
        QVERIFY(reading.recognised);
        QCOMPARE(reading.damagedLine, 0);
        QCOMPARE(reading.records.size(), 3);
        // Writing the records again from the header onward: any field that reading drops or
        // reshapes would make the bytes differ.
        QByteArray again = kit::journalHeader();
        for (const JournalRecord &r : reading.records)
            again += kit::journalLine(r);
        QCOMPARE(again, text);
        // A name with a line break stays on its line.
        QCOMPARE(text.count('\n'), 4);
        // summariseRun gives an empty optional when the journal has no run record, as the end of
        // summaryKeepsOrder shows.
        const std::optional<kit::RunSummary> run = kit::summariseRun(reading);
        QVERIFY(run);
        QCOMPARE(run->files.size(), 1);
        QVERIFY(run->files[0].trashing);
        QCOMPARE(run->files[0].copy.changedNanoseconds, 7); // the copy once it took its name
        QCOMPARE(run->files[0].trashEntry,
                 QStringLiteral("/home/u/.local/share/Trash/files/a b\n%c.2.pdf"));
        QCOMPARE(run->started.offsetFromUtc(), 3600);
    }

    // Journals written by earlier builds must still be undone: every field, digit for digit,
    // the check included.
    void linesKeepTheirStoredForm_data()
    {
        QTest::addColumn<JournalRecord>("record");
        QTest::addColumn<QByteArray>("line");
        JournalRecord run = simple(Kind::Run);
        run.started = QDateTime(QDate(2026, 12, 10), QTime(18, 42, 7, 5), QTimeZone(3600));
        run.path = QStringLiteral("/home/u/Docs/FACTURES/");
        QTest::newRow("run") << run
                             << QByteArray("run 2026-12-10T18:42:07.005+01:00 "
                                           "/home/u/Docs/FACTURES/ efe0\n");
        // Once the run has an identity, only its first two fields are written, after the path. The
        // remaining fields are not part of a run line.
        run.identity = {2049, 1234, -1, 0, 0, 0, 0};
        QTest::newRow("run, with its target's identity")
            << run
            << QByteArray("run 2026-12-10T18:42:07.005+01:00 /home/u/Docs/FACTURES/ 2049 1234 "
                          "1eb3\n");
        JournalRecord folder = simple(Kind::Folder);
        folder.path = QStringLiteral("/home/u/Docs/FACTURES");
        // The largest unsigned 64-bit value must be written in full as a positive decimal.
        folder.identity = {2049, 18446744073709551615ull, -1, 0, 0, 0, 0};
        QTest::newRow("folder, largest inode")
            << folder
            << QByteArray("folder /home/u/Docs/FACTURES 2049 18446744073709551615 608b\n");
        JournalRecord origin = simple(Kind::Origin);
        // Spaces and non-ASCII bytes are written as percent-encoded UTF-8 with upper-case hex, so
        // a path never breaks the space-separated fields.
        origin.path = QStringLiteral("/home/u/Scans été/");
        origin.identity = {2049, 77, -1, 0, 0, 0, 0};
        QTest::newRow("origin") << origin
                                << QByteArray("origin /home/u/Scans%20%C3%A9t%C3%A9/ 2049 77 "
                                              "0992\n");
        JournalRecord copy =
            copying(0, QStringLiteral("/home/u/Scans/Facture été n°3 100%~_-.pdf"),
                    QStringLiteral("/home/u/Docs/FACTURES/Facture été n°3 100%~_-.pdf"));
        // A negative modification time keeps its sign. The copy's third field of 0 shows that zero
        // is written plainly.
        copy.identity.modifiedSeconds = -1700000000;
        copy.copy = {2049, 977, 0, 1700000000, 999999999, 0, 0};
        // Here '%' becomes %25, while '~', '_' and '-' stay as they are. The check 010d shows that
        // a leading zero is kept to make four digits.
        QTest::newRow("copying, encoded names, a check with a leading zero")
            << copy
            << QByteArray(
                   "copying 0 /home/u/Scans/Facture%20%C3%A9t%C3%A9%20n%C2%B03%20100%25~_-.pdf "
                   "2049:131:65536:-1700000000:123456789:0:0 "
                   "/home/u/Docs/FACTURES/Facture%20%C3%A9t%C3%A9%20n%C2%B03%20100%25~_-.pdf "
                   "2049:977:0:1700000000:999999999:0:0 010d\n");
        // A replacing line holds only the file number, the source path and its identity; the
        // destination and copy stamps are not written. The largest int file number and a line feed
        // written as %0A are covered.
        JournalRecord replacing = copy;
        replacing.kind = Kind::Replacing;
        replacing.file = 2147483647;
        replacing.path = QStringLiteral("/a b\nc");
        QTest::newRow("replacing") << replacing
                                   << QByteArray("replacing 2147483647 /a%20b%0Ac "
                                                 "2049:131:65536:-1700000000:123456789:0:0 1579\n");
        JournalRecord trashing = simple(Kind::Trashing, 12);
        trashing.identity = {1, 2, 3, 4, 5, 6, 7};
        // The copy stamps take the extremes of 64-bit signed values. The minimum is spelled as an
        // expression because its literal does not fit in a signed constant, and it is written as
        // -9223372036854775808.
        trashing.copy = {
            9223372036854775807ull, 0, 9223372036854775807ll, -9223372036854775807ll - 1, 0, 0, 0};
        QTest::newRow("trashing, extreme numbers")
            << trashing
            << QByteArray("trashing 12 1:2:3:4:5:6:7 "
                          "9223372036854775807:0:9223372036854775807:-9223372036854775808:0:0:0 "
                          "9d97\n");
        // Once set, the trash entry follows the copy stamps. Without it, as in the row above, the
        // line ends at the stamps.
        trashing.trashEntry = QStringLiteral("/home/u/.local/share/Trash/files/a.2.pdf");
        QTest::newRow("trashing with its entry")
            << trashing
            << QByteArray("trashing 12 1:2:3:4:5:6:7 "
                          "9223372036854775807:0:9223372036854775807:-9223372036854775808:0:0:0 "
                          "/home/u/.local/share/Trash/files/a.2.pdf b717\n");
        // A kept line carries only the file number and the copy's stamps.
        JournalRecord kept = simple(Kind::Kept, 12);
        kept.copy = trashing.copy;
        QTest::newRow("kept")
            << kept
            << QByteArray("kept 12 "
                          "9223372036854775807:0:9223372036854775807:-9223372036854775808:0:0:0 "
                          "39cf\n");
        JournalRecord undoing = simple(Kind::Undoing);
        // Undoing carries only a path, undone only a file number, and finished nothing but its
        // check.
        undoing.path = QStringLiteral(".rangeur-undo-k3x9-");
        QTest::newRow("undoing") << undoing << QByteArray("undoing .rangeur-undo-k3x9- ba86\n");
        QTest::newRow("undone") << simple(Kind::Undone, 3) << QByteArray("undone 3 c9e0\n");
        QTest::newRow("finished") << simple(Kind::Finished) << QByteArray("finished 6473\n");
    }

    // Each row is checked both ways. Writing the record gives the exact line, and reading that
    // line under a header gives one record that writes the same line again.
    void linesKeepTheirStoredForm()
    {
        QFETCH(JournalRecord, record);
        QFETCH(QByteArray, line);
        QCOMPARE(kit::journalLine(record), line);
        const kit::JournalReading reading = kit::readJournal(kit::journalHeader() + line);
        QCOMPARE(reading.damagedLine, 0);
        QCOMPARE(reading.records.size(), 1);
        QCOMPARE(kit::journalLine(reading.records[0]), line);
    }

    void damage_data()
    {
        // Each row gives the records that survive, the first damaged line, and whether the text
        // was taken for a journal at all.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("damagedLine");
        QTest::addColumn<bool>("recognised");
        const QByteArray whole = aRun();
        QByteArray flipped = whole;
        flipped[flipped.indexOf("Scans") + 1] = 'C'; // the check no longer matches
        QTest::newRow("whole") << whole << 3 << 0 << true;
        QTest::newRow("torn last line") << whole.chopped(3) << 2 << 4 << true;
        // Only the copying record is lost; the run and the trashing after it still read, so
        // reading goes on past a damaged line.
        QTest::newRow("a changed byte; the lines after it still count")
            << flipped << 2 << 3 << true;
        QTest::newRow("empty") << QByteArray() << 0 << 1 << false;
        // A trash info file fails on its first line, so it is neither recognised nor read.
        QTest::newRow("another file") << QByteArray("[Trash Info]\nPath=/a\n") << 0 << 1 << false;
        // The check is right and the header is recognised, but "07" is not the form the writer
        // produces for 7. The line is rejected as damaged: numbers must match their written form
        // exactly.
        QTest::newRow("a number written otherwise")
            << kit::journalHeader() + QByteArray("undone 07 ") +
                   QByteArray::number(qChecksum("undone 07"), 16).rightJustified(4, '0') + '\n'
            << 0 << 2 << true;
    }

    void damage()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, records);
        QFETCH(int, damagedLine);
        QFETCH(bool, recognised);
        const kit::JournalReading reading = kit::readJournal(text);
        QCOMPARE(reading.records.size(), records);
        QCOMPARE(reading.damagedLine, damagedLine);
        QCOMPARE(reading.recognised, recognised);
    }

    void summaryKeepsOrder()
    {
        // A trashing before its copy, a second copy of one file: left out. Progress counts.
        QByteArray text = kit::journalHeader();
        // The run is stamped with the current time here, since this test checks only which records
        // the summary keeps.
        JournalRecord run = simple(Kind::Run);
        run.started = QDateTime::currentDateTime();
        run.path = QStringLiteral("/t/");
        // Trace: the trashing of file 1 comes before any copying of file 1 and is ignored. The
        // first copying of file 1 sets source "/s/1", and the later "/s/other" copying is dropped.
        // File 2's copying becomes the second file, which the undone line then marks.
        text += kit::journalLine(run) + kit::journalLine(simple(Kind::Trashing, 1)) +
                kit::journalLine(copying(1, "/s/1", "/t/1")) +
                kit::journalLine(copying(1, "/s/other", "/t/other")) +
                kit::journalLine(copying(2, "/s/2", "/t/2"));
        JournalRecord undoing = simple(Kind::Undoing);
        undoing.path = QStringLiteral(".rangeur-undo-a-");
        text += kit::journalLine(undoing) + kit::journalLine(simple(Kind::Undone, 2));
        const std::optional<kit::RunSummary> summary = kit::summariseRun(kit::readJournal(text));
        QVERIFY(summary);
        // Each undoing record's path is gathered into asidePrefixes.
        QCOMPARE(summary->asidePrefixes, QStringList{undoing.path});
        QCOMPARE(summary->files.size(), 2);
        QCOMPARE(summary->files[0].source, QStringLiteral("/s/1"));
        QVERIFY(!summary->files[0].trashing);
        QVERIFY(summary->files[1].undone);
        // No finished record was written, so the run counts as unfinished.
        QVERIFY(!summary->finished);
        // Without its first line there is no run to undo.
        QVERIFY(!kit::summariseRun(
            kit::readJournal(kit::journalHeader() + kit::journalLine(copying(0, "/a", "/b")))));
    }

    // Where the source went in the trash: absent from journals written before it was recorded,
    // and told again when a first way failed before moving anything (the later record stands).
    void trashEntryOfEachFile()
    {
        JournalRecord run = simple(Kind::Run);
        run.started = QDateTime::currentDateTime();
        run.path = QStringLiteral("/t/");
        JournalRecord ours = simple(Kind::Trashing, 0);
        ours.identity = {2049, 131, 65536, 1700000000, 5, 1700000001, 5};
        ours.trashEntry = QStringLiteral("/h/Trash/files/1");
        JournalRecord gio = ours;
        gio.trashEntry.clear();
        JournalRecord anotherFile = ours;
        anotherFile.identity.inode = 977;
        anotherFile.trashEntry = QStringLiteral("/h/Trash/files/other");
        const QByteArray start = kit::journalHeader() + kit::journalLine(run) +
                                 kit::journalLine(copying(0, "/s/1", "/t/1"));
        // Appends the records after file 0's copying and returns that file's trash entry. "(no
        // file)" marks a missing summary, so it cannot pass for an empty entry.
        const auto entryAfter = [&](const QList<JournalRecord> &records) {
            QByteArray text = start;
            for (const JournalRecord &r : records)
                text += kit::journalLine(r);
            const std::optional<kit::RunSummary> summary =
                kit::summariseRun(kit::readJournal(text));
            return summary && summary->files.size() == 1 ? summary->files[0].trashEntry
                                                         : QStringLiteral("(no file)");
        };
        // A later trashing for the same file replaces the earlier one, even when the later one has
        // no entry (gio).
        QCOMPARE(entryAfter({ours}), ours.trashEntry);
        QCOMPARE(entryAfter({ours, gio}), QString());
        // An entry-less trashing followed by one with an entry gives that entry.
        QCOMPARE(entryAfter({gio, ours}), ours.trashEntry);
        // A trashing with file number 0 but a different inode (977) does not override, so
        // trashings are matched by identity as well as file number.
        QCOMPARE(entryAfter({ours, anotherFile}), ours.trashEntry);
        // A line without the entry, as older journals have it, still reads.
        const QByteArray old = "trashing 0 2049:131:65536:1700000000:5:1700000001:5 "
                               "2049:977:65536:1700000000:5:1700000002:7";
        const kit::JournalReading reading =
            kit::readJournal(kit::journalHeader() + old + ' ' +
                             QByteArray::number(qChecksum(old), 16).rightJustified(4, '0') + '\n');
        QCOMPARE(reading.damagedLine, 0);
        QCOMPARE(reading.records.size(), 1);
        QVERIFY(reading.records[0].trashEntry.isEmpty());
    }

    // A source the trash refused stayed in place: whatever the trashing before the attempt said,
    // the undo has nothing to bring back for it, and its copy is the one the kept line names.
    void refusedSourceIsNotTrashed_data()
    {
        QTest::addColumn<QList<JournalRecord>>("records"); // after file 0's copy
        QTest::addColumn<bool>("trashing");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<qint64>("copyChanged"); // the copy's time of change, in nanoseconds
        JournalRecord trashing = simple(Kind::Trashing, 0);
        trashing.identity = {2049, 131, 65536, 1700000000, 5, 1700000001, 5};
        trashing.copy = {2049, 977, 65536, 1700000000, 5, 1700000002, 7};
        trashing.trashEntry = QStringLiteral("/h/Trash/files/1");
        // The kept record's copy differs from the trashing's only in its last field (8 against 7).
        // copyChanged therefore shows whose stamps the summary took.
        JournalRecord kept = simple(Kind::Kept, 0);
        kept.copy = trashing.copy;
        kept.copy.changedNanoseconds = 8;
        JournalRecord otherFile = kept;
        otherFile.file = 1;
        QTest::newRow("trashed: older journals end there")
            << QList<JournalRecord>{trashing} << true << false << qint64(7);
        QTest::newRow("refused after its trashing was announced")
            << QList<JournalRecord>{trashing, kept} << false << true << qint64(8);
        QTest::newRow("refused before anything was announced")
            << QList<JournalRecord>{kept} << false << true << qint64(8);
        // A trashing after the refusal is ignored, so file 0 stays kept, with the kept line's
        // copy.
        QTest::newRow("a trashing after the refusal is out of order")
            << QList<JournalRecord>{kept, trashing} << false << true << qint64(8);
        // A kept line for file 1, which has no copying here, leaves file 0 trashed with its own
        // stamps.
        QTest::newRow("another file refused")
            << QList<JournalRecord>{trashing, otherFile} << true << false << qint64(7);
    }

    void refusedSourceIsNotTrashed()
    {
        QFETCH(QList<JournalRecord>, records);
        QFETCH(bool, trashing);
        QFETCH(bool, kept);
        QFETCH(qint64, copyChanged);
        JournalRecord run = simple(Kind::Run);
        run.started = QDateTime::currentDateTime();
        run.path = QStringLiteral("/t/");
        // Every row starts from a run and file 0's copying, so the records from the row always
        // follow a known file.
        QByteArray text = kit::journalHeader() + kit::journalLine(run) +
                          kit::journalLine(copying(0, "/s/1", "/t/1"));
        for (const JournalRecord &r : records)
            text += kit::journalLine(r);
        const kit::JournalReading reading = kit::readJournal(text);
        QCOMPARE(reading.damagedLine, 0);
        const std::optional<kit::RunSummary> summary = kit::summariseRun(reading);
        QVERIFY(summary);
        QCOMPARE(summary->files.size(), 1);
        const kit::RunSummary::File &file = summary->files[0];
        QCOMPARE(file.trashing, trashing);
        QCOMPARE(file.kept, kept);
        QCOMPARE(file.copy.changedNanoseconds, copyChanged);
        QCOMPARE(file.trashEntry.isEmpty(), !trashing); // nothing in the trash to look for
    }

    // top is the folder that a relative Path is joined onto; an absolute Path ignores it. An empty
    // expected path stands for no result.
    void trashInfo_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("top");
        QTest::addColumn<QByteArray>("path"); // empty: none
        QTest::newRow("absolute") << QByteArray("[Trash Info]\nPath=/home/u/a%20b%25.txt\n"
                                                "DeletionDate=2026-12-10T18:42:07\n")
                                  << QByteArray("/") << QByteArray("/home/u/a b%.txt");
        // A relative path is joined to top with a slash. CR LF line ends, keys in either order and
        // lower-case hex escapes are all accepted.
        QTest::newRow("relative to its top, CRLF, lower-case escape")
            << QByteArray(
                   "[Trash Info]\r\nDeletionDate=2026-12-10T18:42:07\r\nPath=docs/caf%c3%a9\r\n")
            << QByteArray("/media/usb") << QByteArray("/media/usb/docs/caf\xc3\xa9");
        QTest::newRow("no group") << QByteArray("Path=/a\n") << QByteArray("/") << QByteArray();
        // A Path is taken only when [Trash Info] is the first group. A later [Trash Info] group
        // does not count.
        QTest::newRow("another group first")
            << QByteArray("[Desktop Entry]\nPath=/a\n[Trash Info]\nPath=/b\n") << QByteArray("/")
            << QByteArray();
        // A truncated escape rejects the whole path instead of passing it through as written.
        QTest::newRow("bad escape")
            << QByteArray("[Trash Info]\nPath=/a%2\n") << QByteArray("/") << QByteArray();
        // An escape that decodes to a NUL is rejected, since a file path cannot hold one.
        QTest::newRow("an escaped NUL")
            << QByteArray("[Trash Info]\nPath=/a%00b\n") << QByteArray("/") << QByteArray();
        QTest::newRow("empty, as a killed trash leaves it")
            << QByteArray() << QByteArray("/") << QByteArray();
    }

    void trashInfo()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, top);
        QFETCH(QByteArray, path);
        // Any rejection gives nullopt, which value_or turns into the empty expected path.
        const std::optional<QByteArray> found = kit::trashInfoOriginalPath(text, top);
        QCOMPARE(found.value_or(QByteArray()), path);
    }

    void trashInfoWrittenReadsBack()
    {
        // The path holds a line feed, a literal "%41", UTF-8, a single 0xE9 byte that is not valid
        // UTF-8, and the characters "[", "]", "#" and "=".
        const QByteArray path("/home/u/line\nbreak %41 caf\xc3\xa9 \xe9t\xe9 [x]#=.txt");
        const QByteArray text = kit::trashInfoText(path, "2026-12-11T06:05:04");
        // Line feed, space and '%' are escaped, and UTF-8 bytes become upper-case escapes. Reading
        // back gives the raw bytes unchanged, the invalid one included.
        QVERIFY2(text.startsWith("[Trash Info]\nPath=/home/u/line%0Abreak%20%2541%20caf%C3%A9"),
                 text.constData());
        QVERIFY(text.endsWith("\nDeletionDate=2026-12-11T06:05:04\n"));
        // Three lines: the group, Path and DeletionDate. No byte of the path may start a line of
        // its own.
        QCOMPARE(text.count('\n'), 3);
        QCOMPARE(kit::trashInfoOriginalPath(text, "/").value_or(QByteArray()), path);
    }

    void trashEntryNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("first try") << QByteArray("report.pdf") << 1 << QByteArray("report.pdf");
        // The number goes before the first dot, so a multi-part extension like ".tar.gz" stays
        // whole.
        QTest::newRow("numbered before the first dot")
            << QByteArray("a.tar.gz") << 3 << QByteArray("a.3.tar.gz");
        QTest::newRow("no dot") << QByteArray("notes") << 2 << QByteArray("notes.2");
        QTest::newRow("exactly the longest") << QByteArray(245, 'x') << 1 << QByteArray(245, 'x');
        // 245 minus ".pdf" (4 bytes) leaves 241 bytes of stem.
        QTest::newRow("too long: cut, extension kept")
            << QByteArray(300, 'x') + ".pdf" << 1 << QByteArray(241, 'x') + ".pdf";
        // ".12.pdf" takes 7 bytes, leaving 238 of stem.
        QTest::newRow("too long and numbered")
            << QByteArray(300, 'x') + ".pdf" << 12 << QByteArray(238, 'x') + ".12.pdf";
        // A 201-byte "extension" is too long to keep. The name is instead cut from its end: 100 +
        // 1 + 144 = 245.
        QTest::newRow("too long, a long 'extension' is not kept")
            << QByteArray(100, 'x') + '.' + QByteArray(200, 'y') << 1
            << QByteArray(100, 'x') + '.' + QByteArray(144, 'y');
        // 'é' is two bytes: 122 of them end on byte 244, and the 123rd would not fit.
        QTest::newRow("a UTF-8 character is never cut")
            << QByteArray("\xc3\xa9").repeated(130) << 1 << QByteArray("\xc3\xa9").repeated(122);
    }

    void trashEntryNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, attempt);
        QFETCH(QByteArray, expected);
        const QByteArray made = kit::trashEntryName(name, attempt);
        QCOMPARE(made, expected);
        // sizeof counts the string literal's closing NUL, hence the minus one.
        QVERIFY(made.size() + qsizetype(sizeof ".trashinfo") - 1 <= 255);
    }

    // Past the numbered names, a tag takes the number's place, cut to fit the same way.
    void trashEntryNamesWithATag()
    {
        // The tag takes the number's place, before the first dot.
        QCOMPARE(kit::trashEntryName("a.tar.gz", "k3x9q2ab"), QByteArray("a.k3x9q2ab.tar.gz"));
        // ".k3x9q2ab.pdf" takes 13 bytes, so 245 − 13 = 232 bytes of stem remain.
        QCOMPARE(kit::trashEntryName(QByteArray(300, 'x') + ".pdf", "k3x9q2ab"),
                 QByteArray(232, 'x') + ".k3x9q2ab.pdf");
    }
};

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestJournalText)
#include "tst_journaltext.moc"
