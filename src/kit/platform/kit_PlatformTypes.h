#pragma once

#include "kit_FileIdentity.h"

#include <QString>
#include <QtGlobal>
#include <functional>

// The types the platform's calls speak in, which the kit passes through to its callers: they
// belong to the platform, so that nothing under platform/ needs a kit module.
namespace kit_Platform {

// What a run's journal is told before each step that another program or the user would see,
// on the thread doing the step, so that a run ended at any moment can be undone as far as it
// went. A hook must not throw.
struct CopyHooks {
    // Asked once, before anything of the copy is seen at the destination or anything there is
    // replaced: false abandons the copy (CopyFailure::Stopped), leaving nothing behind. Any
    // thread; may wait.
    std::function<bool()> mayPublish;
    // The copy is whole and about to take its name: the source as read, and the copy (its time
    // of change is not known yet: taking the name changes it).
    std::function<void(const FileIdentity &read, const FileIdentity &copy)> publishing;
    // What holds the destination's name is about to go to the trash: the link itself for a link.
    std::function<void(const FileIdentity &occupant)> replacing;
};
// What goes to the trash (`entry`) once it has been checked, just before it goes, with the path
// it will have in the trash when that is known (empty otherwise). When a first way fails before
// moving anything, the next one is told again: the later call stands.
using TrashHook = std::function<void(const FileIdentity &entry, const QString &trashEntry)>;

enum class TrashResult {
    Trashed,
    Failed,        // the file could not go to the trash; it stays in place
    NotTheFileRead // the path names another file, or another version: nothing was trashed
};

// Why a file could not go to the trash (TrashResult::Failed); it then stays in place.
enum class TrashFailure {
    None,
    NoTrashHere,   // its file system is the system's own (a tmpfs such as /tmp): it has no trash
    TrashUnusable, // the trash there is a link, not a folder, or another user's
    ReadOnly,      // the trash, or the file's folder, cannot be written
    Denied,        // permission refused
    NoSpace,       // the disk is full
    Other          // anything else the system reported
};

// Why a copy failed; nothing changed.
enum class CopyFailure {
    None,
    IsFolder,     // the source is a folder
    NotRegular,   // the source is a device, a pipe or a file of the system's own
    NotFound,     // the source, or a folder on the way, is not there
    Denied,       // permission refused
    NoSpace,      // the destination's disk is full
    ReadOnly,     // the destination's disk is read-only
    TooLarge,     // the destination's file system takes no file that large
    Changed,      // the source changed while it was read
    NameTaken,    // a folder, or what cannot be replaced, holds the destination's name
    ReplacedKept, // the file at the destination's name could not go to the trash
    Itself,       // the destination is the source itself
    NotAFolder,   // a file stands where the path needs a folder
    NameTooLong,  // a name on the path is too long for its file system
    InputOutput,  // the disk reported an error
    Stopped,      // the caller's mayPublish refused it
    Other
};

// The points between two steps where another program may act on the files.
enum class Step {
    CopyWritten,         // the copy is whole in its temporary file, not yet at its name
    DestinationLookedAt, // the name was found taken and what holds it looked at, not yet trashed
    DestinationTrashed,  // what held the name is in the trash; the name is about to be tried again
    SourceToTrash,       // the source is about to be checked against the file read and trashed
    TrashDescribed,      // the trash's description of the file is written, the file not yet moved
    // Where a file system cannot rename without replacing: the new name is held by an empty file
    // of our own, and the entry is about to be renamed onto it.
    NameReserved,
    // The undo of a run:
    EntryComingBack, // a trashed entry is about to be moved back to its original path
    CopyLookedAt,    // a copy was found unchanged and is about to be taken aside and removed
    CopyHeld,        // the copy is held under a write lease, looked at again, not yet taken aside
    CopyAside        // the copy is aside under the undo's name, held, about to be removed
};

// What tests do between two steps, as another program would (kit_FILE::setTestSeams).
struct TestSeams {
    std::function<void(Step)> atStep;
    // The way taken on file systems that refuse unnamed temporary files.
    bool namedTemporaryFile = false;
    // Unnamed files named as an unprivileged process must on older kernels.
    bool linkThroughProc = false;
};

} // namespace kit_Platform
