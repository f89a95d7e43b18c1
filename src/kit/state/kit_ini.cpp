/*
 * Reads and writes the application's INI settings, window bounds and check states, by default in a
 * file named after the executable in the application directory. Each IniWriteString reads the
 * whole file, sets the value and saves it only if its bytes changed. While a WriteBatch is alive,
 * edited texts stay in memory instead, reads see them, and commit() or commitInto() saves all
 * changed files together through a kit_Saving::Batch. Failures raise kit::Error with the system's
 * reason.
 */
#include "kit_ini.h"

#include "kit_Error.h"
#include "kit_FILE.h"
#include "kit_IniText.h"
#include "kit_IniValues.h"
#include "kit_Paths.h"
#include "kit_Platform.h"
#include "kit_SaveFile.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <optional>
#include <vector>

namespace kit_ini {

namespace {

// Empty unless setAppDirForTests set it, in which case GetAppDir returns it instead of the real
// folder.
QString &testFolder()
{
    static QString folder;
    return folder;
}

const QString options = QStringLiteral("OPTIONS");

QString fileOrDefault(const QString &path)
{
    return path.isEmpty() ? GetIniPath() : path;
}

// The files written under the WriteBatch alive, if any: as read, and as they now stand.
struct PendingFile {
    QString path;
    QByteArray read;
    kit::IniText ini;
};
// Engaged only while a WriteBatch exists; each path appears at most once, since IniWriteString
// adds a file only when pendingFile finds none.
std::optional<std::vector<PendingFile>> &pendingFiles()
{
    static std::optional<std::vector<PendingFile>> pending;
    return pending;
}

PendingFile *pendingFile(const QString &path)
{
    if (!pendingFiles())
        return nullptr;
    for (PendingFile &file : *pendingFiles()) {
        if (file.path == path)
            return &file;
    }
    return nullptr;
}

// The stored value, or nothing when the file or the key is absent or cannot be read.
std::optional<QString> storedValue(const QString &section, const QString &key, const QString &path)
{
    // A file pending in a WriteBatch is read from memory, so values written earlier in the batch
    // are seen before they are saved.
    if (const PendingFile *pending = pendingFile(fileOrDefault(path)))
        return pending->ini.value(section, key);
    const kit::ReadResult read = kit::readWholeFile(fileOrDefault(path));
    // An unreadable file gives nothing, so the caller's default is used; a missing one reads as
    // empty bytes.
    if (!read.ok)
        return std::nullopt;
    return kit::IniText::fromBytes(read.data).value(section, key);
}

// `error` and `systemText`: what the system said, when it said something.
[[noreturn]] void cannotWrite(const QString &path, int error = 0, const QString &systemText = {})
{
    // Without an error number or system text the message has no reason, as when setValue refuses
    // the value.
    const QString reason =
        error || !systemText.isEmpty() ? kit_FILE::WhySystemFailed(error, systemText) : QString();
    throw kit::Error(QStringLiteral("Impossible d'écrire dans %1").arg(path), reason);
}

int wholeNumber(const QString &field)
{
    const std::optional<int> value = kit::textToInt(field);
    if (!value)
        throw kit::Error(QStringLiteral("''%1'' n'est pas une valeur entière valide").arg(field));
    return *value;
}

} // namespace

QString GetAppDir()
{
    if (!testFolder().isEmpty())
        return testFolder();
    // Settled once: every value written asks for it, and each answer looks at the disk.
    static const QString dir = appDirFor(QCoreApplication::applicationFilePath());
    return dir;
}

QString appDirFor(const QString &executablePath)
{
    const QString own = kit::applicationDir(executablePath, kit::nativePathStyle);
    const QString entry = kit::installedEntryBeside(own, kit::nativePathStyle);
    // An installed entry beside the executable whose identity can be read sends the state to the
    // per-user folder; otherwise the executable's folder is used only when files can be created in
    // it.
    const bool installed = !entry.isEmpty() && kit_Platform::identityAt(entry, true).has_value();
    return !installed && kit_Platform::canCreateFilesIn(own) ? own
                                                             : kit_Platform::perUserStateFolder();
}

void makeAppDir()
{
    const QString dir = GetAppDir();
    if (!kit_Platform::folderExists(dir))
        QDir().mkpath(dir);
}

void setAppDirForTests(const QString &folder)
{
    // A trailing slash is added so that file names append directly: "/tmp/t" becomes "/tmp/t/"; an
    // empty folder turns the override off.
    testFolder() = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

QString GetExeBaseName(bool upperCased)
{
    return kit::exeBaseName(QCoreApplication::applicationFilePath(), upperCased,
                            kit::nativePathStyle);
}

QString GetIniPath()
{
    // The name from the executable, the folder from the application directory, which is the
    // executable's own unless it cannot take files.
    const QString exeName =
        kit::fileNamePart(QCoreApplication::applicationFilePath(), kit::nativePathStyle);
    return GetAppDir() +
           kit::replaceExtension(exeName, QStringLiteral(".INI"), kit::nativePathStyle);
}

QString IniReadString(const QString &section, const QString &key, const QString &defaultValue,
                      const QString &path)
{
    return storedValue(section, key, path).value_or(defaultValue);
}

bool IniReadBool(const QString &section, const QString &key, bool defaultValue, const QString &path)
{
    return kit::textToBool(IniReadString(section, key, QString(), path), defaultValue);
}

void IniWriteString(const QString &section, const QString &key, const QString &value,
                    const QString &path)
{
    // Only the default file's folder is created; the folder of a given path must already exist.
    if (path.isEmpty())
        makeAppDir();
    const QString file = fileOrDefault(path);
    if (PendingFile *pending = pendingFile(file)) {
        if (!pending->ini.setValue(section, key, value))
            cannotWrite(file);
        return;
    }
    kit::ReadResult read = kit::readWholeFile(file);
    // A file that cannot be read is never replaced by one holding only this value.
    if (!read.ok)
        cannotWrite(file, read.systemError, read.errorText);
    QByteArray bytes = std::move(read.data);
    kit::IniText ini = kit::IniText::fromBytes(bytes);
    if (!ini.setValue(section, key, value))
        cannotWrite(file);
    // Inside a WriteBatch the file is kept with its bytes as read, so commitInto can tell whether
    // it changed.
    if (pendingFiles()) {
        pendingFiles()->push_back({file, bytes, std::move(ini)});
        return;
    }
    // A value that is already there costs no write: each write waits for the disk. (A missing
    // file reads as empty, which a text holding a value never is.)
    const QByteArray text = ini.toBytes();
    if (text == bytes)
        return;
    if (const kit::SaveResult saved = kit::saveWholeFile(file, text); !saved.ok)
        cannotWrite(file, saved.systemError, saved.errorText);
}

WriteBatch::WriteBatch()
{
    // One batch at a time: the pending list is shared by all writes.
    Q_ASSERT(!pendingFiles());
    pendingFiles().emplace();
}

WriteBatch::~WriteBatch()
{
    // Files not yet committed are dropped with their edits; the files on disk stay as they were.
    pendingFiles().reset();
}

void WriteBatch::commitInto(kit_Saving::Batch &batch)
{
    std::vector<PendingFile> files;
    // The list is emptied but stays engaged, so writes made after commitInto while the batch lives
    // start a new pending list.
    std::swap(files, *pendingFiles());
    for (const PendingFile &file : files) {
        const QByteArray text = file.ini.toBytes();
        // A file whose text came back to its read bytes is not saved.
        if (text == file.read)
            continue;
        const QString path = file.path;
        batch.add(path, text, [path](const kit::SaveResult &failure) {
            cannotWrite(path, failure.systemError, failure.errorText);
        });
    }
}

void WriteBatch::commit()
{
    kit_Saving::Batch files;
    commitInto(files);
    files.commit();
}

void IniWriteBool(const QString &section, const QString &key, bool value, const QString &path)
{
    // Booleans are stored as "1" and "0".
    IniWriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), path);
}

QStringList SplitString(const QString &text, const QString &separator)
{
    return kit::splitString(text, separator);
}

void SaveFormPos(QWidget *window, const QString &path)
{
    const QString section = GetExeBaseName(false);
    // The stored text is read only where the platform tells no window place, and windowBoundsText
    // receives it with the current geometry.
    const bool placeKnown = windowPlaceKnown();
    const std::optional<QString> stored =
        placeKnown ? std::nullopt : storedValue(section, window->objectName(), path);
    IniWriteString(
        section, window->objectName(),
        kit::windowBoundsText(placeKnown, window->frameGeometry(), window->size(), stored), path);
}

bool LoadFormPos(QWidget *window, const QString &path)
{
    const std::optional<QString> stored =
        storedValue(GetExeBaseName(false), window->objectName(), path);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const bool placeKnown = windowPlaceKnown();
    const QString current =
        kit::windowBoundsText(placeKnown, window->frameGeometry(), window->size(), std::nullopt);
    // With nothing stored the current bounds are applied, so the window is still fitted to the
    // work area; the result is true only when a stored value was applied.
    const bool applied =
        applyFormPos(window, stored.value_or(current),
                     screen ? screen->availableGeometry().size() : QSize(), placeKnown);
    return stored && applied;
}

bool windowPlaceKnown()
{
    return kit::platformTellsWindowPlace(QGuiApplication::platformName());
}

bool applyFormPos(QWidget *window, const QString &stored, QSize workArea, bool placeKnown)
{
    const QStringList fields = kit::splitString(stored, QStringLiteral(":"));
    // Fewer than four colon-separated fields change nothing.
    if (fields.size() < 4)
        return false;
    // Outer bounds: the position moves the frame, the size is the outer size less the frame.
    // Where the platform tells no place, the position is the compositor's and the frame is the
    // design's.
    auto frame = [window, placeKnown] {
        return placeKnown ? window->frameGeometry().size() - window->size() : kit::designedFrame;
    };
    auto outer = [window, &frame] { return window->size() + frame(); };

    // A field that is not a whole number raises kit::Error from wholeNumber, after the earlier
    // fields were already applied.
    int left = wholeNumber(fields[0]);
    // A left edge past the work area's width brings the window back inside: with a 1920 work area
    // and an 800-wide outer size, 2000 becomes 1120.
    if (left > workArea.width())
        left = workArea.width() - outer().width();
    if (placeKnown)
        window->move(left, window->frameGeometry().top());

    // A negative top is raised to 0.
    const int top = qMax(0, wholeNumber(fields[1]));
    if (placeKnown)
        window->move(window->frameGeometry().left(), top);

    // The stored width is the outer one, so the frame is taken off: stored 1000 with a 16-wide
    // frame resizes to 984; in a 900 work area the outer 1000 is too wide and the width becomes
    // 884.
    window->resize(wholeNumber(fields[2]) - frame().width(), window->height());
    if (outer().width() > workArea.width())
        window->resize(workArea.width() - frame().width(), window->height());

    // The height follows the same rule as the width, against the work area's height.
    window->resize(window->width(), wholeNumber(fields[3]) - frame().height());
    if (outer().height() > workArea.height())
        window->resize(window->width(), workArea.height() - frame().height());
    return true;
}

void SaveChecks(const QList<QObject *> &components, const QString &path)
{
    for (QObject *component : components) {
        const QString name = component->objectName();
        // Any name containing chk_, in any case, is saved under OPTIONS; a QAction is tried before
        // a QCheckBox, and other objects are skipped.
        if (!name.contains(QLatin1String("chk_"), Qt::CaseInsensitive))
            continue;
        if (const auto *item = qobject_cast<QAction *>(component))
            IniWriteBool(options, name, item->isChecked(), path);
        else if (const auto *box = qobject_cast<QCheckBox *>(component))
            IniWriteBool(options, name, box->isChecked(), path);
    }
}

void LoadChecks(const QList<QObject *> &components, const QString &path)
{
    for (QObject *component : components) {
        const QString name = component->objectName();
        // Only names beginning with chk_ exactly as written are read here, each keeping its
        // current state when the key is absent or the file unreadable.
        if (!name.startsWith(QLatin1String("chk_")))
            continue;
        if (auto *item = qobject_cast<QAction *>(component))
            item->setChecked(IniReadBool(options, name, item->isChecked(), path));
        else if (auto *box = qobject_cast<QCheckBox *>(component))
            box->setChecked(IniReadBool(options, name, box->isChecked(), path));
    }
}

} // namespace kit_ini
