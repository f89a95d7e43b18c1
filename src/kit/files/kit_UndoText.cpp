// The undo's words: the question asked before it, the report after it, and why a file was
// not put back.
#include "kit_UndoText.h"

#include "kit_Paths.h"
#include "kit_Undo.h"

#include <QSet>

namespace kit_Undo {

namespace {

using kit::RunSummary;

// How many files not put back the report's text names; the rest are in its details.
constexpr int kNamedInText = 10;

// The text that agrees with the count: French takes 0 and 1 in the singular.
QString byCount(qsizetype count, const QString &one, const QString &many)
{
    // Picks the plural only above 1, so 0 and 1 read "0 fichier" and "1 fichier", and 2 reads "2
    // fichiers". Only %1 is filled here: a %2 in either text stays for the caller's next arg().
    return (count > 1 ? many : one).arg(count);
}

} // namespace

// NotFound, NameTaken and FolderChanged each have their own reason; Failed and Done leave the
// switch and get the general text at the end.
QString whyNotBack(TrashIndex::Back back)
{
    switch (back) {
    case TrashIndex::Back::NotFound:
        return QStringLiteral("introuvable dans la corbeille");
    case TrashIndex::Back::NameTaken:
        return QStringLiteral("un autre fichier porte maintenant son nom ; il reste dans la "
                              "corbeille");
    case TrashIndex::Back::FolderChanged:
        return QStringLiteral("son dossier n'est plus celui d'où il venait (un autre dossier, "
                              "ou un lien, est à sa place) ; il reste dans la corbeille");
    case TrashIndex::Back::Failed:
    case TrashIndex::Back::Done:
        break;
    }
    return QStringLiteral("impossible de le remettre en place ; il reste dans la corbeille");
}

QString whyCopyLeft(const kit_Platform::Removal &removal)
{
    // The reason is worked out first because Trashed and Kept share it: it depends only on
    // openElsewhere.
    const QString why = removal.openElsewhere
                            ? QStringLiteral("la copie était ouverte par un autre programme")
                            : QStringLiteral("impossible de s'assurer qu'aucun programme n'écrit "
                                             "dans la copie");
    switch (removal.outcome) {
    case kit_Platform::Removal::Outcome::Removed:
        // An empty text tells the caller that the copy is gone and there is nothing to report.
        return {};
    case kit_Platform::Removal::Outcome::Trashed:
        return why + QStringLiteral(" ; elle est dans la corbeille");
    case kit_Platform::Removal::Outcome::Kept:
        return why + QStringLiteral(" ; elle est gardée");
    case kit_Platform::Removal::Outcome::Refused:
        break;
    }
    // Only Refused gets here, and folderChanged then tells a folder put in place of the run's one
    // apart from a plain failure to remove.
    if (removal.folderChanged)
        return QStringLiteral("son dossier n'est plus celui du rangement (un autre dossier, ou un "
                              "lien, est à sa place) : la copie n'y a pas été cherchée");
    return QStringLiteral("la copie n'a pas pu être retirée");
}

QString question(const RunSummary &run)
{
    // Shown in the user's local time, as "dd/MM/yyyy" and "HH:mm".
    const QDateTime started = run.started.toLocalTime();
    QSet<QString> sourceFolders;
    int files = 0;
    int copies = 0;
    int replaced = 0;
    int undone = 0;
    // A file already undone is only counted. Every other file counts as a copy to remove, adds its
    // replaced files, and counts as a file to put back only when it was trashed. For example,
    // three files with one undone and one never trashed give undone 1, copies 2 and files 1.
    for (const RunSummary::File &file : run.files) {
        if (file.undone) {
            ++undone;
            continue;
        }
        ++copies;
        replaced += int(file.replaced.size());
        if (!file.trashing)
            continue;
        ++files;
        // The set keeps each folder once, so two files from the same folder make one folder, and
        // the text below can then name it.
        sourceFolders.insert(kit::folderPart(file.source, kit::nativePathStyle));
    }
    QString text = QStringLiteral("Annuler le rangement du %1 à %2 ?\n\n")
                       .arg(started.toString(QStringLiteral("dd/MM/yyyy")),
                            started.toString(QStringLiteral("HH:mm")));
    // An undo taken up again: what is left of the run, not the run.
    if (undone > 0)
        text += byCount(run.files.size() - undone,
                        QStringLiteral("Reprise d'une annulation : il reste %1 fichier sur %2.\n"),
                        QStringLiteral("Reprise d'une annulation : il reste %1 fichiers sur %2.\n"))
                    .arg(run.files.size());
    // One source folder is named. Several are only counted, always in the plural, since reaching
    // this branch means there are at least two files.
    if (files == 0)
        text += QStringLiteral("Aucun fichier à remettre en place");
    else if (sourceFolders.size() == 1)
        text += byCount(files, QStringLiteral("%1 fichier remis dans %2"),
                        QStringLiteral("%1 fichiers remis dans %2"))
                    .arg(*sourceFolders.begin());
    else
        text += QStringLiteral("%1 fichiers remis à leur place, dans %2 dossiers")
                    .arg(files)
                    .arg(sourceFolders.size());
    // Replaced files go back into the run's target, not into the sources' folders.
    if (replaced > 0)
        text += u'\n' + byCount(replaced, QStringLiteral("%1 fichier remplacé remis dans %2"),
                                QStringLiteral("%1 fichiers remplacés remis dans %2"))
                            .arg(run.target);
    // The copies go for the files not put back too: their sources never left.
    if (copies > 1)
        text += QStringLiteral("\nLeurs copies retirées de %1").arg(run.target);
    else if (copies == 1)
        text += (files == 1 ? QStringLiteral("\nSa copie retirée de %1")
                            : QStringLiteral("\nLa copie du fichier retirée de %1"))
                    .arg(run.target);
    // Only the last folder the run recorded is named, by its last path part once a trailing
    // separator is taken off.
    if (!run.folders.isEmpty())
        text += QStringLiteral("\nDossier %1 retiré s'il est vide")
                    .arg(kit::fileNamePart(kit::withoutTrailingSeparator(run.folders.last().path,
                                                                         kit::nativePathStyle),
                                           kit::nativePathStyle));
    return text;
}

QString reportText(const Report &report)
{
    // Starts with the count put back, even when it is 0, so the report always opens with a line.
    QString text = byCount(report.putBack, QStringLiteral("%1 fichier remis en place."),
                           QStringLiteral("%1 fichiers remis en place."));
    if (report.alreadyInPlace > 0)
        text += u'\n' + byCount(report.alreadyInPlace,
                                QStringLiteral("%1 fichier était déjà à sa place : remis avant "
                                               "cette annulation."),
                                QStringLiteral("%1 fichiers étaient déjà à leur place : remis "
                                               "avant cette annulation."));
    if (report.notTrashed > 0)
        text += u'\n' + byCount(report.notTrashed,
                                QStringLiteral("%1 fichier n'avait pas quitté sa place : le "
                                               "rangement s'était arrêté avant."),
                                QStringLiteral("%1 fichiers n'avaient pas quitté leur place : le "
                                               "rangement s'était arrêté avant."));
    if (report.neverLeft > 0)
        text += u'\n' +
                byCount(report.neverLeft,
                        QStringLiteral("%1 fichier déjà en place : la corbeille l'avait refusé."),
                        QStringLiteral("%1 fichiers déjà en place : la corbeille les avait "
                                       "refusés."));
    // Each removed folder gets its own line.
    for (const QString &folder : report.foldersRemoved)
        text += QStringLiteral("\nDossier %1 retiré.").arg(folder);
    if (!report.notPutBack.isEmpty()) {
        text += QStringLiteral("\n\nNon remis en place :");
        // Names at most kNamedInText entries. For example, 13 entries list the first 10, then "…
        // et 3 autres", and reportDetails gives all 13.
        for (qsizetype i = 0; i < report.notPutBack.size() && i < kNamedInText; ++i)
            text += u'\n' + report.notPutBack[i];
        if (report.notPutBack.size() > kNamedInText)
            text += u'\n' + byCount(report.notPutBack.size() - kNamedInText,
                                    QStringLiteral("… et %1 autre : voir les détails."),
                                    QStringLiteral("… et %1 autres : voir les détails."));
    }
    // Put apart by a blank line, because these files keep the run open for the next undo.
    if (report.leftForLater > 0)
        text += QStringLiteral("\n\n") +
                byCount(report.leftForLater,
                        QStringLiteral("%1 fichier n'a pas pu être remis en place pour l'instant : "
                                       "une nouvelle annulation (rangeur --annuler) le reprendra."),
                        QStringLiteral("%1 fichiers n'ont pas pu être remis en place pour "
                                       "l'instant : une nouvelle annulation (rangeur --annuler) "
                                       "les reprendra."));
    // The notes come last, each after a blank line.
    for (const QString &note : report.notes)
        text += QStringLiteral("\n\n") + note;
    return text;
}

QString reportDetails(const Report &report)
{
    // Empty when the text already names every entry. Otherwise it holds the whole list, including
    // those the text names, one per line.
    if (report.notPutBack.size() <= kNamedInText)
        return {};
    return report.notPutBack.join(u'\n');
}

} // namespace kit_Undo
