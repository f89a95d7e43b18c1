/*
 * Checks, creates and holds folders through kit_Platform, after first refusing any path that
 * kit::isUsablePath rejects, and reports each failure in French in a plain message box. CreateDir
 * runs kit::createFolderChain with folderExists as its test and makeFolder as its maker.
 * makeFolder leaves the reason for its last failure in a thread-local string, which the failure
 * box then reads. RemoveMadeFolders takes CreateDir's list back in reverse order. HoldTarget turns
 * the platform's verdict on a folder into either a held handle or a box that names the reason.
 */
#include "kit_DIR.h"

#include "kit_Dialogs.h"
#include "kit_Error.h"
#include "kit_FILE.h"
#include "kit_Paths.h"
#include "kit_Platform.h"

#include <QDir>

namespace kit_DIR {

namespace {

// Why the last folder could not be made, for the box.
thread_local QString t_whyNotMade;

bool makeFolder(const QString &path)
{
    // It starts as Other so that a platform failure which leaves it unset reads as "erreur
    // inattendue" through WhyFailed.
    kit_Platform::CopyFailure why = kit_Platform::CopyFailure::Other;
    if (!kit::isUsablePath(path)) {
        t_whyNotMade = QStringLiteral("nom de dossier inutilisable");
        return false;
    }
    if (kit_Platform::makeFolder(path, &why))
        return true;
    t_whyNotMade = kit_FILE::WhyFailed(why);
    return false;
}

void reportFailure(const QString &path, const QString &why)
{
    // The path is quoted between blank lines, and the reason follows in parentheses.
    kit_Dialogs::ShowPlainMessage(QStringLiteral("Echec de création du dossier \r\n\r\nDOSSIER=") +
                                  u'"' + path + u'"' + QStringLiteral("\r\n\r\n(") + why + u')');
}

} // namespace

bool folderExists(const QString &path)
{
    return kit::isUsablePath(path) && kit_Platform::folderExists(path);
}

HeldTarget::HeldTarget() = default;
HeldTarget::HeldTarget(std::unique_ptr<kit_Platform::HeldFolder> folder)
    : m_folder(std::move(folder))
{}
HeldTarget::~HeldTarget() = default;
HeldTarget::HeldTarget(HeldTarget &&) noexcept = default;
HeldTarget &HeldTarget::operator=(HeldTarget &&) noexcept = default;

HeldTarget HoldTarget(const QString &path, bool justMade)
{
    using kit_Platform::FolderTrust;
    // It starts as Unreadable, so a refusal that sets no verdict is worded as a folder that cannot
    // be opened.
    FolderTrust trust = FolderTrust::Unreadable;
    std::unique_ptr<kit_Platform::HeldFolder> held =
        kit_Platform::holdFolder(path, justMade, &trust);
    if (held)
        return HeldTarget(std::move(held));
    QString why;
    switch (trust) {
    case FolderTrust::Link:
        why = QStringLiteral("un lien se trouve là où le chemin demande un dossier");
        break;
    case FolderTrust::NotAFolder:
        why = kit_FILE::WhyFailed(kit_Platform::CopyFailure::NotAFolder);
        break;
    case FolderTrust::OthersFolder:
        why = QStringLiteral("le dossier appartient à un autre utilisateur");
        break;
    case FolderTrust::OpenToOthers:
        why = QStringLiteral("d'autres utilisateurs peuvent modifier ce que contient le dossier");
        break;
    case FolderTrust::Missing:
        why = QStringLiteral("dossier introuvable");
        break;
    // Usable with no held folder is still a refusal, and it gets the same words as an unreadable
    // one.
    case FolderTrust::Usable:
    case FolderTrust::Unreadable:
        why = QStringLiteral("le dossier ne peut pas être ouvert");
        break;
    }
    reportFailure(path, why);
    // A default HeldTarget holds nothing, so it tests false.
    return {};
}

QString currentFolder()
{
    return kit_Platform::currentFolder();
}

// Walks the list from its end. For made = [/a, /a/b], /a/b goes first; /a then stays if /a/b had
// to stay.
void RemoveMadeFolders(const QStringList &made)
{
    // rmdir refuses a folder that is not empty.
    for (qsizetype i = made.size() - 1; i >= 0; --i)
        kit_Platform::removeFolderIfEmpty(made[i]);
}

bool UseExistingDir(const QString &path)
{
    if (folderExists(path))
        return true;
    reportFailure(path, QStringLiteral("dossier introuvable"));
    return false;
}

bool CreateDir(const QString &path, QStringList *made)
{
    if (path.isEmpty()) {
        kit_Dialogs::ShowPlainMessage(
            QStringLiteral("KIT_DIR : CreateDir \r\nLe nom de dossier ne peut êre vide"));
        return false;
    }
    // A folder that already exists returns true and adds nothing to `made`.
    if (folderExists(path))
        return true;
    // Cleared so that a chain failing without any makeFolder failure is reported as "erreur
    // inattendue" rather than with a stale reason.
    t_whyNotMade.clear();

    // A level is noted only after it has been made, so `made` lists levels in the order they were
    // created.
    const auto makeAndNote = [made](const QString &level) {
        if (!makeFolder(level))
            return false;
        if (made)
            made->append(level);
        return true;
    };
    switch (kit::createFolderChain(path, kit::nativePathStyle, {folderExists, makeAndNote})) {
    case kit::FolderChainResult::Exists:
        return true;
    case kit::FolderChainResult::RelativeName:
        // This case is raised as an exception, not shown in a box.
        throw kit::Error(QStringLiteral("Impossible de créer le répertoire"));
    case kit::FolderChainResult::Failed:
        break;
    }
    reportFailure(path,
                  t_whyNotMade.isEmpty() ? QStringLiteral("erreur inattendue") : t_whyNotMade);
    return false;
}

} // namespace kit_DIR
