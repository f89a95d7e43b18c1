#pragma once

#include "kit_FILE.h"
#include "kit_JournalText.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace kit_Platform {
struct TrashFolder;
}

// What the undo knows of the trash: the entries of the trash folders that may hold a path's
// file, by the original path their info files give, and the move of one back to its place.
namespace kit_Undo {

class TrashIndex {
public:
    struct Entry {
        QString folder;
        QString name;
        // What find() saw at filePath().
        kit_FILE::FileIdentity identity{};
        QString filePath() const;
        QString infoPath() const;
        // The entry at a path filePath() gave.
        static std::optional<Entry> at(const QString &filePath);
    };

    // The entry trashed from the path that is the file in its version (a move to the trash on
    // one file system keeps its device, inode, size and time of modification). Where the run
    // wrote down the entry it made, that entry is looked at first, and the trash is read only
    // when it is not that file.
    std::optional<Entry> find(const QString &original, const kit::JournalIdentity &id,
                              const QString &known = {});

    enum class Back { Done, NotFound, NameTaken, FolderChanged, Failed };
    // Puts a trashed entry back at its original path, never over what is there now, and only
    // into the folder it left (`folder`: device and inode, or nothing known).
    // `writingBack`: told just before the entry is written into a new file at its place, where
    // it cannot be renamed there without the risk of replacing a file.
    Back bringBack(const QString &original, const kit::JournalIdentity &id,
                   const kit::JournalIdentity &folder, const QString &known = {},
                   const std::function<void()> &writingBack = {});

    // False when the trash that held the entry (`known`, else any trash of the path) cannot be
    // reached now: its disk is not mounted, or its folder is gone. What was not found in it may
    // still be there once it is back.
    bool reachable(const QString &original, const QString &known = {});

    // Info files left without their entry for a file that is back in place: by an undo that
    // ended between the two steps of a restore, or by a trash that was killed after it made the
    // info file and before it moved the file (an empty one, named after the file). They describe
    // nothing, and trash clients would list them.
    void dropDescriptionsWithoutEntry(const QString &original);

    // The name a run killed on a disk without RENAME_NOREPLACE held empty in the trash for the
    // source (`known`), which never went there (it is `inPlace`): the empty entry and its
    // description go, since trash clients would list them.
    void dropReservation(const QString &original, const QString &known,
                         const kit_FILE::FileIdentity &inPlace);

private:
    void forget(const QString &original, const Entry &gone);
    QList<kit_Platform::TrashFolder> foldersFor(const QString &original);
    bool describedElsewhere(const Entry &entry, const QString &original);
    QList<Entry> entriesFor(const QString &original);
    void read(const kit_Platform::TrashFolder &trash);

    QHash<QString, QList<kit_Platform::TrashFolder>> m_foldersFor;
    QHash<QString, QHash<QByteArray, QList<Entry>>> m_entries;
};

} // namespace kit_Undo
