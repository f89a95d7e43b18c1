// The filing run: OK creates the target folder and moves every dropped file into it.
#include "TForm1.h"
#include "kit_Busy.h"
#include "kit_DIR.h"
#include "kit_Dialogs.h"
#include "kit_FILE.h"
#include "kit_Filing.h"
#include "kit_Journal.h"
#include "kit_LISTES.h"
#include "kit_ListFile.h"
#include "kit_MoveQueue.h"
#include "kit_Saving.h"
#include "kit_Shell.h"
#include "widgets/TAction.h"
#include "widgets/TCheckListBox.h"
#include "widgets/TDirectoryEdit.h"
#include "widgets/TFolderNameBox.h"
#include "widgets/TGauge.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// Hides the gauge however the loop ends.
struct GaugeShown {
    TGauge *gauge;
    ~GaugeShown() { gauge->hide(); }
};

// The copy is made but the source could not go to the trash: the user must know that the file
// now exists twice, and why.
QString sourceKeptText(const kit_FILE::MoveQueue::Outcome &outcome)
{
    return QStringLiteral("Echec mise à la corbeille :\r\n\r\n") + outcome.source +
           QStringLiteral("\r\n\r\n(") + kit_FILE::WhyNotTrashed(outcome.whyKept) +
           QStringLiteral(")\r\n\r\nLe fichier reste à sa place ; sa copie\r\n\r\n") +
           outcome.destination + QStringLiteral("\r\n\r\nen est un second exemplaire.");
}

} // namespace

void TForm1::btnOKClick(QObject *)
{
    const QString name = EDIT_DOSSIER->currentText();
    {
        // The list's write is checked here, its wait for the disk left to run with the start
        // of the work: only the first copy to take its name waits for it (the gate below).
        // Only for a run that goes on: no one would hear of a failure otherwise.
        m_folderListInBackground = !name.isEmpty() && !m_files.isEmpty();
        const auto back = qScopeGuard([this] { m_folderListInBackground = false; });
        AddItem->Execute();
    }
    const std::shared_ptr<kit_Saving::Background> listWrite = m_folderListWrite;
    if (name.isEmpty()) {
        kit_Dialogs::ShowWarning(
            QStringLiteral("Vous devez donner un NOM DE DOSSIER où ranger le(s) fichier(s)!"));
        EDIT_DOSSIER->setFocus(Qt::OtherFocusReason);
        return;
    }
    const qsizetype count = m_files.size();
    if (count == 0) {
        kit_Dialogs::ShowWarning(QStringLiteral("Il n'y a pas de fichier(s) à déplacer!"));
        return;
    }
    const QString root = JvDirectoryEdit1->Directory();
    const QString target = kit::targetFolder(root, name, kit::nativePathStyle);
    // On failure every copy below fails and is reported. Without a root the target sits at the
    // top of the file system, where a folder is used when it exists but never made.
    QStringList made;
    const bool targetThere =
        root.isEmpty() ? kit_DIR::UseExistingDir(target) : kit_DIR::CreateDir(target, &made);
    // A folder there already is taken only when it is the user's own and no one else can
    // change what it holds (a shared root, where another user made it first): otherwise the
    // run stops before anything moves.
    kit_DIR::HeldTarget heldTarget;
    if (targetThere) {
        heldTarget = kit_DIR::HoldTarget(target, !made.isEmpty());
        if (!heldTarget) {
            kit_DIR::RemoveMadeFolders(made);
            return;
        }
    }
    // A run killed there before may have left its hidden temporary files.
    kit_FILE::RemoveStaleTemporaries(target);
    // Each step is written down before it is taken, so that the run can be undone later
    // (rangeur --annuler), even when it is ended half-way.
    kit_Journal::RunJournal journal(target, made);

    {
        // The copies and the trashing run on threads of their own, so that the window keeps
        // painting during a long copy; it takes no input meanwhile. A few small files are
        // moved here at once: starting the threads and handing each file from one to the other
        // would cost more than them, above all on a busy machine, where each hand-off waits for
        // a processor.
        const bool fewSmallFiles = kit_FILE::FewSmallFiles(m_files);
        const bool confirm = chk_Confirm->isChecked();
        Gauge1->setMinValue(0);
        Gauge1->setMaxValue(int(count));
        Gauge1->setProgressUnpainted(0);
        // A few small files are in place before a frame could show the gauge: showing and
        // painting it for them would cost more than the copies. It comes with a question, or
        // with a failure's box (awaitMoves).
        if (!fewSmallFiles || confirm)
            Gauge1->show();
        if (!fewSmallFiles)
            Gauge1->repaint();
        const GaugeShown hideAfterwards{Gauge1};
        kit_FILE::MoveQueue moves(kit_Busy::WakeUp, &journal,
                                  fewSmallFiles ? kit_FILE::MoveQueue::Threads::Caller
                                                : kit_FILE::MoveQueue::Threads::Own);
        moves.reserve(count);
        // A list that did not reach the disk stops the run before anything can be seen.
        if (listWrite)
            moves.setPublishGate([listWrite] { return listWrite->committed().ok; });
        // A link dropped with the file it leads to is read before that file goes to the trash.
        const QStringList files = kit_FILE::LinksBeforeTheirTargets(m_files);
        for (qsizetype i = 1; i <= count; ++i) {
            const QString &source = files[i - 1];
            const QString destination =
                kit::destinationPath(target, source, chk_PREFIX->isChecked(),
                                     EDIT_DOSSIER->currentText(), kit::nativePathStyle);
            if (confirm) {
                Gauge1->setProgress(int(i));
                Gauge1->flush(); // the user decides with the progress in view
                if (!kit_Dialogs::AskConfirm(source + QStringLiteral("\r\n") + destination,
                                             kit_Dialogs::TMsgDlgType::mtConfirmation))
                    continue;
            }
            MoveOneFile(moves, source, destination);
            // Each file's report comes before the next question.
            if (confirm)
                awaitMoves(moves, false);
        }
        awaitMoves(moves, !confirm);
        if (listWrite && !listWrite->committed().ok) {
            // No copy took its name (the gate refused it, or none got that far): the run
            // leaves nothing, as when the list's write fails at once.
            kit_DIR::RemoveMadeFolders(made);
            kit_LISTES::cannotWriteList(listWrite->path(), listWrite->committed());
        }
        if (fewSmallFiles) {
            Gauge1->setProgressUnpainted(int(count));
        } else {
            Gauge1->setProgress(int(count));
            Gauge1->flush();
        }
    }
    if (journal.failed())
        kit_Dialogs::ShowWarning(
            QStringLiteral("Impossible d'écrire le journal de ce rangement dans %1 : il ne pourra "
                           "pas être annulé en entier.\r\n\r\n(%2)")
                .arg(kit_Journal::folder(), journal.whyFailed()));

    // A folder that could not be made is neither opened nor remembered: it does not exist.
    if (targetThere && chk_OPEN->isChecked())
        kit_Shell::OpenPath(target);
    if (targetThere && kit::listFileCanHold(target) &&
        !kit_LISTES::IsInList(target, JvCheckListBox1))
        JvCheckListBox1->addEntry(target);
    close();
}

void TForm1::MoveOneFile(kit_FILE::MoveQueue &moves, const QString &source,
                         const QString &destination)
{
    // What is trashed and what is reported is the queue's rule (kit_MoveQueue).
    moves.add(source, destination);
}

void TForm1::awaitMoves(kit_FILE::MoveQueue &moves, bool gaugeFollows)
{
    const auto followTheCopies = [&] {
        if (gaugeFollows)
            Gauge1->setProgress(moves.started());
    };
    for (;;) {
        // Outcomes come in the order of the files; the work waits while a failure is shown.
        while (const auto outcome = moves.takeOutcome()) {
            if (outcome->moved)
                continue;
            Gauge1->show(); // a run of a few small files shows it only now
            followTheCopies();
            Gauge1->flush(); // the box shows how far the run has gone
            if (outcome->sourceKept)
                kit_Dialogs::ShowPlainMessage(sourceKeptText(*outcome));
            else
                kit_Dialogs::ShowPlainMessage(
                    QStringLiteral("Echec copie :\r\n\r\n") + outcome->source +
                    QStringLiteral("\r\n\r\nvers\r\n\r\n") + outcome->destination +
                    QStringLiteral("\r\n\r\n(") + outcome->whyNotCopied + u')');
            moves.acknowledge();
        }
        if (moves.finished())
            return;
        kit_Busy::WaitWithoutInput([&] { return moves.newsWaiting(); }, followTheCopies);
    }
}

void TForm1::EDIT_DOSSIERExit(QObject *)
{
    AddItem->Execute();
    QWidget *receiving = QApplication::focusWidget();
    if (!receiving || receiving->objectName() != QLatin1String("btnOK"))
        return;
    // With the left button down, only a press on OK itself can have moved the focus here: the
    // run starts now, at the press, and the press must not reach the button, or its release
    // would click OK a second time.
    m_okPressStartedRun = QApplication::mouseButtons() & Qt::LeftButton;
    btnOK->click();
}

void TForm1::bindFilingRun()
{
    btnOK->installEventFilter(this);
}

bool TForm1::swallowOkPress(QObject *watched, QEvent *event)
{
    if (watched == btnOK && m_okPressStartedRun && event->type() == QEvent::MouseButtonPress) {
        m_okPressStartedRun = false;
        return true; // a button never pressed down gives no click on release
    }
    return false;
}
