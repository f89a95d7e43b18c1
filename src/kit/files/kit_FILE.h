#pragma once

#include "../platform/kit_PlatformTypes.h" // the file identity, hooks, trash results, steps

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace kit_FILE {

// Process-wide settings the copy needs (a file-size limit must fail a copy, not end the
// program). Called once, before the application object exists.
void prepareProcess();

// The platform's own types, named here as the callers know them.
using kit_Platform::CopyHooks;
using kit_Platform::FileIdentity;
using kit_Platform::Step;
using kit_Platform::TestSeams;
using kit_Platform::TrashFailure;
using kit_Platform::TrashHook;
using kit_Platform::TrashResult;

// Copies a regular file over the destination through a temporary file in the destination's
// folder, keeping the source's permission bits and times. The copy takes the name only where
// it is free: whatever holds it goes to the trash first, and when that cannot be done the copy
// fails. False on any failure, and then nothing has changed. On success, `read` (when given)
// receives the identity of the source as it was copied, and `published` that of the copy at its
// name, time of change included.
bool CopyFileOver(const QString &source, const QString &destination, FileIdentity *read = nullptr,
                  const CopyHooks *hooks = nullptr, FileIdentity *published = nullptr);

// Why the last CopyFileOver on this thread failed, in French, for the user.
QString WhyCopyFailed();
// A copy's or a folder's failure in French.
QString WhyFailed(kit_Platform::CopyFailure why);
// A failed read or write of a file of our own in French, from the system's error number;
// `systemText`, the system's own words, where the number says nothing we word.
QString WhySystemFailed(int error, const QString &systemText = {});

// While one lives on a thread, the copies and trashes made there keep the folders they work in
// open from one file to the next: a run moves its files from one folder into another, and
// opening both for each file cost more than some of its steps. Each file still looks at the
// folders' paths. Scopes may nest.
class KeepFolders {
public:
    KeepFolders();
    ~KeepFolders();
    KeepFolders(const KeepFolders &) = delete;
    KeepFolders &operator=(const KeepFolders &) = delete;
};

// Removes what copies into the folder left behind when they were killed half-way (hidden
// temporary files, on file systems that take no unnamed ones); a copy still going on keeps its.
void RemoveStaleTemporaries(const QString &folder);

// True for a run small enough to be moved on one thread at once: at most a handful of files,
// together at most 1 MiB.
bool FewSmallFiles(const QStringList &files);

// The dropped files in the order they are filed in: a link before the file it leads to.
QStringList LinksBeforeTheirTargets(const QStringList &files);

// Moves the path to the user's trash, a link as the link itself. False when it is missing or
// cannot be trashed; it then stays in place.
bool SendToRecycleBin(const QString &path);

// Moves the path to the trash only while it still names the file that was read: the same file
// (through a link too, which is then trashed as a link) with the same size and time. `trashing`,
// when given, is told what goes to the trash once it has been checked, before it goes.
// On Failed, `why` (when given) receives the reason.
TrashResult SendToRecycleBin(const QString &path, const FileIdentity &expected,
                             const TrashHook &trashing = {}, TrashFailure *why = nullptr);

// Why a file stayed out of the trash, in French, for the user: "disque plein"...
QString WhyNotTrashed(TrashFailure why);

// For tests, which act between two steps as another program would. Reset with an empty value.
void setTestSeams(TestSeams seams = {});

} // namespace kit_FILE
