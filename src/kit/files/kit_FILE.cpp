/*
 * Forms the front of the file operations. Each entry first refuses paths that kit::isUsablePath
 * rejects and otherwise hands the work to kit_Platform, and the Why functions turn the platform's
 * failure codes into French sentences for the user. CopyFileOver notes in a thread-local flag
 * whether it failed on a path. WhyCopyFailed reads that flag before asking the platform for its
 * last copy failure, so it must run on the thread of the copy, after it. A KeepFolders object
 * turns the platform's folder keeping on for its lifetime and off again.
 */
#include "kit_FILE.h"

#include "kit_Filing.h"
#include "kit_Paths.h"
#include "kit_Platform.h"

#include <QFileInfo>
#include <utility>

namespace kit_FILE {

void prepareProcess()
{
    kit_Platform::prepareProcess();
}

namespace {
// Unusable paths fail before the system is asked.
thread_local bool t_unusablePath = false;
} // namespace

bool CopyFileOver(const QString &source, const QString &destination, FileIdentity *read,
                  const CopyHooks *hooks, FileIdentity *published)
{
    // Set on every call, so a copy with usable paths clears a refusal left by an earlier one.
    t_unusablePath = !kit::isUsablePath(source) || !kit::isUsablePath(destination);
    return !t_unusablePath && kit_Platform::copyFile(source, destination, read, hooks, published);
}

QString WhyCopyFailed()
{
    using kit_Platform::CopyFailure;
    if (t_unusablePath)
        return QStringLiteral("nom de fichier inutilisable");
    // Reached only when the last copy got past the path check, so the platform's own failure
    // applies.
    return WhyFailed(kit_Platform::lastCopyFailure());
}

QString WhyFailed(kit_Platform::CopyFailure why)
{
    using kit_Platform::CopyFailure;
    switch (why) {
    case CopyFailure::IsFolder:
        return QStringLiteral("c'est un dossier");
    case CopyFailure::NotRegular:
        return QStringLiteral("ce n'est pas un fichier ordinaire");
    case CopyFailure::NotFound:
        return QStringLiteral("fichier ou dossier introuvable");
    case CopyFailure::Denied:
        return QStringLiteral("permission refusée");
    case CopyFailure::NoSpace:
        return QStringLiteral("disque plein");
    case CopyFailure::ReadOnly:
        return QStringLiteral("disque en lecture seule");
    case CopyFailure::TooLarge:
        return QStringLiteral("fichier trop grand pour le disque de destination");
    case CopyFailure::Changed:
        return QStringLiteral("le fichier a changé pendant la copie");
    case CopyFailure::NameTaken:
        return QStringLiteral("un dossier, ou ce qui ne peut être remplacé, porte déjà ce nom à "
                              "la destination");
    case CopyFailure::Itself:
        return QStringLiteral("la destination est le fichier lui-même");
    case CopyFailure::ReplacedKept:
        return QStringLiteral("le fichier à remplacer n'a pas pu aller à la corbeille");
    case CopyFailure::NotAFolder:
        return QStringLiteral("un fichier se trouve là où le chemin demande un dossier");
    case CopyFailure::NameTooLong:
        return QStringLiteral("nom trop long");
    case CopyFailure::InputOutput:
        return QStringLiteral("erreur de lecture ou d'écriture du disque");
    case CopyFailure::Stopped:
        return QStringLiteral("le rangement a été arrêté");
    // None and Other have no wording of their own and fall through to the generic text.
    case CopyFailure::None:
    case CopyFailure::Other:
        break;
    }
    return QStringLiteral("erreur inattendue");
}

QString WhySystemFailed(int error, const QString &systemText)
{
    using kit_Platform::CopyFailure;
    const CopyFailure why = kit_Platform::failureOfSystemError(error);
    // The system's text is used only when its number maps to Other. A number that maps to Denied
    // reads "permission refusée" even when a text is given.
    if (why == CopyFailure::Other && !systemText.isEmpty())
        return systemText;
    // Our own files are never made over a name in use: what holds the name is a file where
    // a folder on the way was to be made.
    return WhyFailed(why == CopyFailure::NameTaken ? CopyFailure::NotAFolder : why);
}

bool FewSmallFiles(const QStringList &files)
{
    constexpr qsizetype kFewFiles = 16;
    // This is 1 MiB. Three files of 400 KiB reach 1,228,800 bytes at the third, which is past
    // 1,048,576, so the run is not small.
    constexpr qint64 kSmallRun = 1 << 20;
    // Seventeen files or more are refused before any file is looked at.
    if (files.size() > kFewFiles)
        return false;
    qint64 total = 0;
    for (const QString &file : files) {
        // A file whose identity cannot be read adds nothing to the total.
        if (const std::optional<FileIdentity> id = kit_Platform::identityAt(file, true))
            total += id->size;
        if (total > kSmallRun)
            return false;
    }
    return true;
}

QStringList LinksBeforeTheirTargets(const QStringList &files)
{
    // With fewer than two files there is nothing to order. Otherwise chains[i] holds the link
    // chain of files[i].
    if (files.size() < 2)
        return files;
    QList<QStringList> chains;
    chains.reserve(files.size());
    for (const QString &file : files)
        chains << kit_Platform::linkChain(file);
    return kit::linksBeforeTheirTargets(files, chains);
}

KeepFolders::KeepFolders()
{
    kit_Platform::keepFolders(true);
}

KeepFolders::~KeepFolders()
{
    kit_Platform::keepFolders(false);
}

void RemoveStaleTemporaries(const QString &folder)
{
    // An unusable folder is passed over silently.
    if (kit::isUsablePath(folder))
        kit_Platform::removeStaleTemporaries(folder);
}

bool SendToRecycleBin(const QString &path)
{
    // An unusable path gives false without asking the platform.
    return kit::isUsablePath(path) && kit_Platform::moveToTrash(path);
}

TrashResult SendToRecycleBin(const QString &path, const FileIdentity &expected,
                             const TrashHook &trashing, TrashFailure *why)
{
    // A text that cannot name a file cannot name the file read either.
    if (!kit::isUsablePath(path))
        return TrashResult::NotTheFileRead;
    return kit_Platform::moveToTrash(path, expected, trashing, why);
}

QString WhyNotTrashed(TrashFailure why)
{
    switch (why) {
    case TrashFailure::NoTrashHere:
        return QStringLiteral("son système de fichiers est un espace temporaire du système, sans "
                              "corbeille");
    case TrashFailure::TrashUnusable:
        return QStringLiteral("la corbeille de ce disque n'est pas utilisable (un lien, ou le "
                              "dossier d'un autre utilisateur)");
    case TrashFailure::ReadOnly:
        return QStringLiteral("la corbeille ou le dossier du fichier est en lecture seule");
    case TrashFailure::Denied:
        return QStringLiteral("permission refusée");
    case TrashFailure::NoSpace:
        return QStringLiteral("disque plein");
    // None and Other fall through to a general refusal.
    case TrashFailure::None:
    case TrashFailure::Other:
        break;
    }
    return QStringLiteral("la corbeille a refusé le fichier");
}

void setTestSeams(TestSeams seams)
{
    // The seams are moved into the platform; an empty value resets them.
    kit_Platform::setTestSeams(std::move(seams));
}

} // namespace kit_FILE
