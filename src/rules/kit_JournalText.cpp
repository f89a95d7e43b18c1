/*
 * Writes and reads a run's journal. The journal is a header line followed by one text line per
 * record, and each line ends with a CRC-16 of everything before its last space. journalLine writes
 * a record's fields in a fixed order for each kind. readJournal checks the header and each line's
 * check, then hands the rest to readRecord, which accepts only that exact form. summariseRun folds
 * the records, in order, into one RunSummary: the first run record counts, and a file number is
 * known only from its first copying record. Paths are percent-encoded, so a field never holds a
 * space or a line break.
 */
#include "kit_JournalText.h"

#include "kit_PathBytes.h"

#include <QHash>
#include <array>
#include <charconv>
#include <concepts>
#include <iterator>
#include <tuple>

namespace kit {

namespace {

const QByteArray kHeader = QByteArrayLiteral("RANGEUR-JOURNAL 1");

struct KindName {
    JournalRecord::Kind kind;
    const char *name;
};
// Both writing and reading names go through this table; every name must be unique and free of
// spaces.
constexpr std::array<KindName, 11> kKinds{{
    {JournalRecord::Kind::Run, "run"},
    {JournalRecord::Kind::Folder, "folder"},
    {JournalRecord::Kind::Origin, "origin"},
    {JournalRecord::Kind::Copying, "copying"},
    {JournalRecord::Kind::Replacing, "replacing"},
    {JournalRecord::Kind::Trashing, "trashing"},
    {JournalRecord::Kind::Kept, "kept"},
    {JournalRecord::Kind::Undoing, "undoing"},
    {JournalRecord::Kind::Restoring, "restoring"},
    {JournalRecord::Kind::Undone, "undone"},
    {JournalRecord::Kind::Finished, "finished"},
}};

QByteArray nameOf(JournalRecord::Kind kind)
{
    for (const KindName &k : kKinds) {
        if (k.kind == kind)
            return k.name;
    }
    // A kind missing from the table gets an empty name.
    return {};
}

// qChecksum's CRC (ISO 3309) a byte at a time where Qt goes a nibble at a time: the same
// values in half the time, for the two lines of every file.
constexpr std::array<quint16, 256> kCrcTable = [] {
    std::array<quint16, 256> table{};
    // Each entry is the register after shifting one byte through eight steps with the reflected
    // polynomial 0x8408.
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
        table[byte] = quint16(crc);
    }
    return table;
}();

QByteArray checkOf(QByteArrayView text)
{
    // Starts at 0xffff and is complemented at the end. The four lowercase hex digits must match
    // exactly, because readJournal compares bytes.
    unsigned crc = 0xffff;
    for (const char c : text)
        crc = (crc >> 8) ^ kCrcTable[(crc ^ quint8(c)) & 0xff];
    crc = ~crc & 0xffff;
    constexpr char hex[] = "0123456789abcdef";
    const char digits[4] = {hex[crc >> 12], hex[(crc >> 8) & 15], hex[(crc >> 4) & 15],
                            hex[crc & 15]};
    return QByteArray(digits, 4);
}

QByteArray encodePath(const QString &path)
{
    // Only what can never end a field or a line stays as it is.
    return bytesFromPath(path).toPercentEncoding("/");
}

// Fields are appended in place, numbers through to_chars: QByteArray::number goes through the
// locale's machinery and allocates, and a run writes two lines for every file.
void appendField(QByteArray &line, const QByteArray &text)
{
    line += text;
}

template <std::integral T> void appendField(QByteArray &line, T value)
{
    // Enough for any 64-bit integer with its sign.
    char digits[24];
    const char *end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    line.append(digits, end - digits);
}

void appendField(QByteArray &line, const JournalIdentity &id)
{
    // Seven numbers joined by ":"; readIdentity reads them back in this same order.
    const auto numbers = std::tie(id.device, id.inode, id.size, id.modifiedSeconds,
                                  id.modifiedNanoseconds, id.changedSeconds, id.changedNanoseconds);
    std::apply(
        [&line](const auto &first, const auto &...rest) {
            appendField(line, first);
            ((line += ':', appendField(line, rest)), ...);
        },
        numbers);
}

QByteArray encodeTime(const QDateTime &time)
{
    // Keeps the time's own offset from UTC. readTime accepts only text that re-encodes to the same
    // bytes.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs).toLatin1();
}

// The readers accept only what the writer writes, digit for digit: a line is either exactly a
// record or damaged. They work on views of the text: a large run's journal has two lines for
// every file, and an undo reads them all before it asks anything.
template <typename T> bool readNumber(QByteArrayView field, T &value)
{
    if (field.isEmpty())
        return false;
    const char *end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (error != std::errc() || stop != end)
        return false;
    // No leading zero, no "-0": the writer writes neither.
    const qsizetype first = field[0] == '-' ? 1 : 0;
    // "0" passes, but "007" and "-0" fail: for "-0", first is 1 and field[1] is '0'.
    return field[first] != '0' || field.size() == 1;
}

// What encodePath leaves as it is.
bool keptAsIs(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

int upperHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool readPath(QByteArrayView field, QString &path)
{
    if (field.isEmpty())
        return false;
    QByteArray bytes(field.size(), Qt::Uninitialized);
    char *out = bytes.data();
    bool ascii = true;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (keptAsIs(c)) {
            *out++ = c;
            continue;
        }
        // A "%" needs two more characters after it.
        if (c != '%' || i + 2 >= field.size())
            return false;
        const int high = upperHexDigit(field[i + 1]);
        const int low = upperHexDigit(field[i + 2]);
        if (high < 0 || low < 0)
            return false;
        const char byte = char(high * 16 + low);
        // A code for a character the writer leaves as it is could not have been written, so the
        // line is damaged.
        if (keptAsIs(byte))
            return false; // encodePath writes it as it is
        ascii = ascii && uchar(byte) < 0x80;
        *out++ = byte;
        i += 2;
    }
    bytes.truncate(out - bytes.constData());
    // A name's bytes that are not UTF-8 are kept as they were (kit::pathFromBytes).
    path = ascii ? QString::fromLatin1(bytes) : pathFromBytes(bytes);
    return true;
}

// The fields of a line, cut at single spaces; more than fit is a damaged line.
struct Fields {
    std::array<QByteArrayView, 8> at;
    qsizetype count = 0;
};

Fields fieldsOf(QByteArrayView text, char separator)
{
    Fields fields;
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = text.indexOf(separator, from);
        if (fields.count == qsizetype(fields.at.size()))
            return {{}, fields.count + 1};
        fields.at[fields.count++] = end < 0 ? text.sliced(from) : text.sliced(from, end - from);
        if (end < 0)
            return fields;
        from = end + 1;
    }
}

bool readIdentity(QByteArrayView field, JournalIdentity &id)
{
    const Fields parts = fieldsOf(field, ':');
    const auto &p = parts.at;
    // Exactly seven parts, each a number without leading zeros.
    return parts.count == 7 && readNumber(p[0], id.device) && readNumber(p[1], id.inode) &&
           readNumber(p[2], id.size) && readNumber(p[3], id.modifiedSeconds) &&
           readNumber(p[4], id.modifiedNanoseconds) && readNumber(p[5], id.changedSeconds) &&
           readNumber(p[6], id.changedNanoseconds);
}

bool readTime(QByteArrayView field, QDateTime &time)
{
    time = QDateTime::fromString(QString::fromLatin1(field), Qt::ISODateWithMs);
    return time.isValid() && encodeTime(time) == field;
}

bool readFile(QByteArrayView field, int &file)
{
    return readNumber(field, file) && file >= 0;
}

std::optional<JournalRecord> readRecord(QByteArrayView payload)
{
    const Fields fields = fieldsOf(payload, ' ');
    const auto &f = fields.at;
    const qsizetype count = fields.count;
    JournalRecord r;
    bool known = false;
    for (const KindName &k : kKinds) {
        // No break is needed because names are unique. A line with too many fields has an empty
        // f[0] and matches no kind.
        if (f[0] == k.name) {
            r.kind = k.kind;
            known = true;
        }
    }
    if (!known)
        return std::nullopt;
    bool ok = false;
    switch (r.kind) {
    case JournalRecord::Kind::Run:
        // Three fields, or five when the writer added the target's device and inode.
        ok = (count == 3 || count == 5) && readTime(f[1], r.started) && readPath(f[2], r.path) &&
             (count == 3 ||
              (readNumber(f[3], r.identity.device) && readNumber(f[4], r.identity.inode)));
        break;
    case JournalRecord::Kind::Folder:
    case JournalRecord::Kind::Origin:
        ok = count == 4 && readPath(f[1], r.path) && readNumber(f[2], r.identity.device) &&
             readNumber(f[3], r.identity.inode);
        break;
    case JournalRecord::Kind::Copying:
        ok = count == 6 && readFile(f[1], r.file) && readPath(f[2], r.path) &&
             readIdentity(f[3], r.identity) && readPath(f[4], r.destination) &&
             readIdentity(f[5], r.copy);
        break;
    case JournalRecord::Kind::Replacing:
        ok = count == 4 && readFile(f[1], r.file) && readPath(f[2], r.path) &&
             readIdentity(f[3], r.identity);
        break;
    case JournalRecord::Kind::Trashing:
        // The fifth field is the trash entry, which is written only when it is not empty.
        ok = (count == 4 || count == 5) && readFile(f[1], r.file) &&
             readIdentity(f[2], r.identity) && readIdentity(f[3], r.copy) &&
             (count == 4 || readPath(f[4], r.trashEntry));
        break;
    case JournalRecord::Kind::Kept:
        ok = count == 3 && readFile(f[1], r.file) && readIdentity(f[2], r.copy);
        break;
    case JournalRecord::Kind::Undoing:
        ok = count == 2 && readPath(f[1], r.path);
        break;
    case JournalRecord::Kind::Restoring:
    case JournalRecord::Kind::Undone:
        ok = count == 2 && readFile(f[1], r.file);
        break;
    case JournalRecord::Kind::Finished:
        ok = count == 1;
        break;
    }
    if (!ok)
        return std::nullopt;
    return r;
}

} // namespace

QByteArray journalHeader()
{
    return kHeader + '\n';
}

QByteArray journalLine(const JournalRecord &r)
{
    QByteArray line;
    line.reserve(512);
    line += nameOf(r.kind);
    const auto add = [&line](const auto &field) {
        line += ' ';
        appendField(line, field);
    };
    switch (r.kind) {
    case JournalRecord::Kind::Run:
        add(encodeTime(r.started));
        add(encodePath(r.path));
        // The target's device and inode, when it was there already: it is found by them when it
        // has been renamed since.
        if (r.identity.device != 0 || r.identity.inode != 0) {
            add(r.identity.device);
            add(r.identity.inode);
        }
        break;
    case JournalRecord::Kind::Folder:
    case JournalRecord::Kind::Origin:
        add(encodePath(r.path));
        add(r.identity.device);
        add(r.identity.inode);
        break;
    case JournalRecord::Kind::Copying:
        add(r.file);
        add(encodePath(r.path));
        add(r.identity);
        add(encodePath(r.destination));
        add(r.copy);
        break;
    case JournalRecord::Kind::Replacing:
        add(r.file);
        add(encodePath(r.path));
        add(r.identity);
        break;
    case JournalRecord::Kind::Trashing:
        add(r.file);
        add(r.identity);
        add(r.copy);
        if (!r.trashEntry.isEmpty())
            add(encodePath(r.trashEntry));
        break;
    case JournalRecord::Kind::Kept:
        add(r.file);
        add(r.copy);
        break;
    case JournalRecord::Kind::Undoing:
        add(encodePath(r.path));
        break;
    case JournalRecord::Kind::Restoring:
    case JournalRecord::Kind::Undone:
        add(r.file);
        break;
    case JournalRecord::Kind::Finished:
        break;
    }
    // The check covers the line up to here. It is added after a space, which readJournal finds as
    // the last space because encoded paths hold none.
    const QByteArray check = checkOf(line);
    add(check);
    line += '\n';
    return line;
}

JournalReading readJournal(const QByteArray &text)
{
    JournalReading reading;
    // One record at most per line end.
    reading.records.reserve(text.count('\n'));
    qsizetype pos = 0;
    int lineNumber = 0;
    while (pos < text.size()) {
        ++lineNumber;
        const qsizetype end = text.indexOf('\n', pos);
        // A last line without its line end stops the reading and is reported as damaged; the
        // records before it are kept.
        if (end < 0) { // torn: a record is written in one piece, with its line end
            if (reading.damagedLine == 0)
                reading.damagedLine = lineNumber;
            return reading;
        }
        const QByteArrayView line = QByteArrayView(text).sliced(pos, end - pos);
        pos = end + 1;
        if (lineNumber == 1) {
            // A wrong header yields no records, damagedLine 1, and recognised false.
            if (line != kHeader) {
                reading.damagedLine = 1;
                return reading;
            }
            reading.recognised = true;
            continue;
        }
        const qsizetype space = line.lastIndexOf(' ');
        // A line without a space, or one that starts with its only space, has no payload and
        // counts as damaged.
        const QByteArrayView payload = space > 0 ? line.first(space) : QByteArrayView();
        std::optional<JournalRecord> record;
        if (space > 0 && line.sliced(space + 1) == checkOf(payload))
            record = readRecord(payload);
        // Every line carries its own check: the whole lines after a damaged one still count.
        if (!record) {
            // damagedLine keeps the first damaged line; later lines are still read.
            if (reading.damagedLine == 0)
                reading.damagedLine = lineNumber;
            continue;
        }
        reading.records.append(std::move(*record));
    }
    if (lineNumber == 0)
        reading.damagedLine = 1; // empty: not even the header
    return reading;
}

std::optional<RunSummary> summariseRun(const JournalReading &reading)
{
    // The journal must have a header and open with a run record.
    if (!reading.recognised || reading.records.isEmpty() ||
        reading.records.first().kind != JournalRecord::Kind::Run)
        return std::nullopt;
    RunSummary run;
    run.damagedLine = reading.damagedLine;
    QHash<int, qsizetype> index; // file number -> position in run.files
    index.reserve(reading.records.size() / 2);
    run.files.reserve(reading.records.size() / 2);
    for (const JournalRecord &r : reading.records) {
        RunSummary::File *file = nullptr;
        // The pointer is looked up again for every record, since appending to run.files in a
        // copying record can move the elements. Only numbers seen in an earlier copying record are
        // found.
        if (r.file >= 0 && index.contains(r.file))
            file = &run.files[index.value(r.file)];
        switch (r.kind) {
        case JournalRecord::Kind::Run:
            if (run.started.isValid())
                break; // only the first one counts
            run.started = r.started;
            run.target = r.path;
            run.targetIdentity = r.identity;
            break;
        case JournalRecord::Kind::Folder:
            run.folders.append({r.path, r.identity});
            break;
        case JournalRecord::Kind::Origin:
            if (!run.origins.contains(r.path))
                run.origins.insert(r.path, r.identity);
            break;
        case JournalRecord::Kind::Copying:
            if (file)
                break; // a file is copied once
            index.insert(r.file, run.files.size());
            run.files.append({r.file,
                              r.path,
                              r.identity,
                              r.destination,
                              r.copy,
                              false,
                              false,
                              {},
                              {},
                              {},
                              false,
                              false});
            break;
        case JournalRecord::Kind::Replacing:
            // Replacements recorded after trashing or keeping are ignored.
            if (file && !file->trashing && !file->kept)
                file->replaced.append({r.path, r.identity});
            break;
        case JournalRecord::Kind::Trashing:
            if (file && !file->trashing && !file->kept) {
                file->trashing = true;
                file->trashed = r.identity;
                file->copy = r.copy;
                file->trashEntry = r.trashEntry;
            } else if (file && file->trashed == r.identity) {
                file->trashEntry = r.trashEntry; // the same step, taken another way
            }
            break;
        case JournalRecord::Kind::Kept:
            // The trashing announced before the attempt did not happen: the source is where it
            // was, and the undo has nothing to bring back.
            if (file && !file->kept) {
                file->kept = true;
                file->trashing = false;
                file->trashed = {};
                file->trashEntry.clear();
                file->copy = r.copy;
            }
            break;
        case JournalRecord::Kind::Undoing:
            // Every undoing record adds its path, duplicates included.
            run.asidePrefixes.append(r.path);
            break;
        case JournalRecord::Kind::Restoring:
            // Restoring and undone records for unknown file numbers are dropped.
            if (file)
                file->restoring = true;
            break;
        case JournalRecord::Kind::Undone:
            if (file)
                file->undone = true;
            break;
        case JournalRecord::Kind::Finished:
            run.finished = true;
            break;
        }
    }
    return run;
}

} // namespace kit
