// Restoring and saving the window's state.
#include "TForm1.h"
#include "kit_DIR.h"
#include "kit_Dialogs.h"
#include "kit_Error.h"
#include "kit_LISTES.h"
#include "kit_Saving.h"
#include "kit_WIN.h"
#include "kit_ini.h"
#include "widgets/TCheckListBox.h"
#include "widgets/TDirectoryEdit.h"
#include "widgets/TFolderNameBox.h"

namespace {

const QString options = QStringLiteral("OPTIONS");

} // namespace

void TForm1::INI_GETExecute(QObject *)
{
    // Until a list has been read, what its control holds must never replace its file.
    m_recentListUnread = true;
    m_folderListUnread = true;

    // A geometry that cannot be read is reported; everything else is still restored, so that
    // the next save writes back what the user had rather than the design's defaults.
    bool stored = false;
    try {
        stored = kit_ini::LoadFormPos(this);
    } catch (const kit::Error &e) {
        kit_Dialogs::ShowErrorBox(e.message(), e.reason());
    }
    // Before the first show the frame is unknown, so the stored outer bounds went to the inside;
    // they are taken back once the desktop has framed the window. A platform that tells no
    // place has no frame to wait for: the designed one was counted already.
    if (stored && kit_ini::windowPlaceKnown() && !isVisible() && frameGeometry().size() == size()) {
        m_outerSizeToKeep = size();
        m_outerPosToKeep = pos();
    }
    // Runs chk_SAMEClick when "Même dossier" changes; the "Trier" marks do not sort.
    kit_ini::LoadChecks(Components());

    const QString desktop = kit_WIN::GetDesktopDir();
    Unit1::SavedRootDir = desktop;

    EDIT_DOSSIER->setText(
        kit_ini::IniReadString(options, QStringLiteral("FICHIER"), EDIT_DOSSIER->currentText()));

    const QString root = kit_ini::IniReadString(options, QStringLiteral("DOSSIER"), desktop);
    if (!root.isEmpty() && kit_DIR::folderExists(root))
        JvDirectoryEdit1->setDirectory(root);
    else
        kit_Dialogs::ShowWarning(
            QStringLiteral("ATTENTION le dossier demandé n'existe pas !\r\n\r\n") + root);

    loadRecentList();
    loadFolderList();
}

// Each write that fails raises its error and ends the save there: what was written stays, and
// neither list is written.
void TForm1::INI_SAVEExecute(QObject *)
{
    // Written in one go, and the three files together: each wait for the disk is most of what
    // a save costs, and the waits of files saved together overlap.
    kit_ini::WriteBatch settings;
    kit_ini::SaveFormPos(this);
    kit_ini::SaveChecks(Components());
    kit_ini::IniWriteString(options, QStringLiteral("FICHIER"), EDIT_DOSSIER->currentText());
    kit_ini::IniWriteString(options, QStringLiteral("DOSSIER"), JvDirectoryEdit1->Directory());
    kit_Saving::Batch files;
    settings.commitInto(files);
    if (!m_recentListUnread) {
        kit_ini::makeAppDir();
        kit_LISTES::addListFile(files, recentListPath(), JvCheckListBox1->entries(),
                                JvCheckListBox1->listEncoding());
    }
    finishFolderListWrite();
    if (!m_folderListUnread)
        kit_LISTES::addListFile(files, folderListPath(), EDIT_DOSSIER->entries(),
                                EDIT_DOSSIER->listEncoding());
    files.commit();
}
