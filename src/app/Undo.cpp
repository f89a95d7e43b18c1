// rangeur --annuler: the undo of the most recent filing run, asked for and reported in the
// program's own boxes; no window of its own.
#include "Rangeur.h"
#include "kit_App.h"
#include "kit_Dialogs.h"
#include "kit_Undo.h"

#include <QApplication>
#include <QGuiApplication>

// Looks up the most recent run and shows one box for each outcome. Files change only in the Found
// case, and only after the user answers yes. The function returns 0 in every case, including a
// refusal or an unreadable journal.
int runUndo(QApplication &app, const RunOptions &options)
{
    initialiseApplication(app);
    applyProgramTheme();
    kit_Undo::Search search = kit_Undo::findLastRun();
    switch (search.outcome) {
    case kit_Undo::Search::Outcome::Nothing:
        kit_Dialogs::ShowInformation(QStringLiteral("Aucun rangement à annuler"));
        break;
    case kit_Undo::Search::Outcome::Busy:
        kit_Dialogs::ShowWarning(QStringLiteral("Le dernier rangement n'est pas terminé : il "
                                                "pourra être annulé une fois fini."));
        break;
    case kit_Undo::Search::Outcome::Undoing:
        kit_Dialogs::ShowWarning(QStringLiteral("Une autre annulation de ce rangement est en "
                                                "cours : attendez qu'elle soit finie."));
        break;
    case kit_Undo::Search::Outcome::Unreadable:
        // Both strings go into a single arg() call: %1 takes the problem, and each %2 takes the
        // path, which appears twice in the text.
        kit_Dialogs::ShowWarning(
            QStringLiteral("Le journal du dernier rangement est illisible (%1) :\n%2\n\nIl est "
                           "mis de côté sous le nom %2.illisible ; une nouvelle annulation "
                           "proposera le rangement d'avant.")
                .arg(search.problem, search.path));
        break;
    case kit_Undo::Search::Outcome::Found:
        // `pending` is dereferenced only here, where the search found a run.
        if (kit_Dialogs::AskYesNo(kit_Undo::question(search.pending->run))) {
            // The wait cursor covers only the undo itself and is restored before the report box,
            // so the user reads it with the normal cursor.
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            const kit_Undo::Report report = kit_Undo::undo(*search.pending);
            search.pending.reset(); // the journal is released before the user reads the report
            QGuiApplication::restoreOverrideCursor();
            kit_Dialogs::ShowReport(kit_Undo::reportText(report), kit_Undo::reportDetails(report));
        }
        break;
    }
    if (options.endProcessWithLoop)
        kit::endProcess(0);
    return 0;
}
