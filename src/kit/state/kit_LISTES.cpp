/*
 * Keeps the window's list widgets and combo boxes free of entries that differ only in ASCII case.
 * It also reads and writes list files through kit's whole-file reading and saving, turning each
 * failure into a kit::Error whose French message names the file and ends with the system's reason.
 * Writes come in three forms over the same encoded bytes: saved at once, added to a
 * kit_Saving::Batch, or committed in the background. The last two skip a file that already holds
 * those bytes.
 */
#include "kit_LISTES.h"

#include "kit_Dialogs.h"
#include "kit_Error.h"
#include "kit_FILE.h"
#include "kit_SaveFile.h"
#include "kit_Text.h"

#include <QComboBox>
#include <QListWidget>
#include <cerrno>

namespace kit_LISTES {

bool IsInList(const QString &text, const QListWidget *list)
{
    // The scan compares ASCII-upper-cased texts, so "abc" matches an entry "ABC"; an empty list
    // gives false.
    const QString wanted = kit::asciiUpper(text);
    for (int i = 0; i < list->count(); ++i) {
        if (kit::asciiUpper(list->item(i)->text()) == wanted)
            return true;
    }
    return false;
}

bool AddToJvCombo(QComboBox *box, const QString &text, bool upperCase, bool announce)
{
    // An empty text leaves whatever the user typed in the box; a non-empty one replaces it, so the
    // box's current text is always the only candidate.
    if (!text.isEmpty())
        box->setEditText(text);
    if (box->currentText().isEmpty())
        return false;
    try {
        const QString candidate =
            upperCase ? kit::asciiUpper(box->currentText()) : box->currentText();
        // The comparison ignores ASCII case whether or not upperCase is set: with "abc" present,
        // "ABC" is not added either way.
        const QString wanted = kit::asciiUpper(candidate);
        bool found = false;
        for (int i = 0; i < box->count(); ++i) {
            if (kit::asciiUpper(box->itemText(i)) == wanted)
                found = true;
        }
        if (found)
            return false;
        box->addItem(candidate);
        if (announce)
            kit_Dialogs::ShowInformation(u'"' + candidate + QStringLiteral("\" ajouté à la liste"));
        return true;
    } catch (const std::exception &e) {
        kit_Dialogs::ShowPlainMessage(QStringLiteral("ERR:AddToJvCombo =>") + kit::errorMessage(e));
        return false;
    }
}

namespace {

// The reason ends the sentence the message began, as a sentence of its own.
QString sentence(QString reason)
{
    // Only the first character is raised, e.g. "permission refusée" becomes "Permission refusée",
    // so the reason reads as its own sentence after the period.
    if (!reason.isEmpty())
        reason[0] = reason[0].toUpper();
    return reason;
}

QByteArray readListBytes(const QString &path)
{
    const kit::ReadResult read = kit::readWholeFile(path);
    // A missing file comes back from readWholeFile as ok with no error number, so it is reported
    // with the wording of ENOENT.
    if (!read.exists || !read.ok) {
        const QString reason =
            sentence(read.exists ? kit_FILE::WhySystemFailed(read.systemError, read.errorText)
                                 : kit_FILE::WhySystemFailed(ENOENT));
        throw kit::Error(
            QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2").arg(path, reason));
    }
    return read.data;
}

} // namespace

kit::DecodedList readListFile(const QString &path)
{
    return kit::decodeListFile(readListBytes(path));
}

kit::DecodedText readListText(const QString &path)
{
    return kit::decodeListText(readListBytes(path));
}

void cannotWriteList(const QString &path, const kit::SaveResult &failure)
{
    throw kit::Error(QStringLiteral("Impossible de créer le fichier \"%1\". %2")
                         .arg(path, sentence(kit_FILE::WhySystemFailed(failure.systemError,
                                                                       failure.errorText))));
}

void writeListFile(const QString &path, const QStringList &entries, kit::ListEncoding encoding)
{
    const kit::SaveResult result =
        kit::saveWholeFileIfChanged(path, kit::encodeListFile(entries, encoding));
    if (!result.ok)
        cannotWriteList(path, result);
}

void addListFile(kit_Saving::Batch &batch, const QString &path, const QStringList &entries,
                 kit::ListEncoding encoding)
{
    const QByteArray bytes = kit::encodeListFile(entries, encoding);
    // Comparing with the disk first keeps an unchanged file out of the batch, so it costs no wait
    // for the disk at commit.
    if (kit::fileHolds(path, bytes))
        return;
    batch.add(path, bytes,
              [path](const kit::SaveResult &failure) { cannotWriteList(path, failure); });
}

std::shared_ptr<kit_Saving::Background> writeListFileInBackground(const QString &path,
                                                                  const QStringList &entries,
                                                                  kit::ListEncoding encoding)
{
    const QByteArray bytes = kit::encodeListFile(entries, encoding);
    // Null tells the caller there is nothing to wait for.
    if (kit::fileHolds(path, bytes))
        return nullptr;
    auto write = std::make_shared<kit_Saving::Background>(path, bytes);
    // The write beside the file is done in the constructor, so its failure is raised here, on the
    // caller's thread; only the commit goes on in the background.
    if (!write->written().ok)
        cannotWriteList(path, write->written());
    return write;
}

} // namespace kit_LISTES
