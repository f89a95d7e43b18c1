#include "kit_FILE.h"

#include "kit_Filing.h"
#include "kit_Paths.h"
#include "kit_Platform.h"

#include <utility>

namespace kit_FILE {

void prepareProcess()
{
    kit_Platform::prepareProcess();
}

bool CopyFileOver(const QString &source, const QString &destination, FileIdentity *read,
                  const CopyHooks *hooks, FileIdentity *published)
{
    return kit::isUsablePath(source) && kit::isUsablePath(destination) &&
           kit_Platform::copyFile(source, destination, read, hooks, published);
}

QStringList LinksBeforeTheirTargets(const QStringList &files)
{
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
    if (kit::isUsablePath(folder))
        kit_Platform::removeStaleTemporaries(folder);
}

bool SendToRecycleBin(const QString &path)
{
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
    case TrashFailure::None:
    case TrashFailure::Other:
        break;
    }
    return QStringLiteral("la corbeille a refusé le fichier");
}

void setTestSeams(TestSeams seams)
{
    kit_Platform::setTestSeams(std::move(seams));
}

} // namespace kit_FILE
