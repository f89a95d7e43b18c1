#pragma once

#include <QtGlobal>

// What the program knows of a file it acts on, and the three ways it may be told again: every
// check that the file at a name is still the one a step means goes through one of them.
namespace kit_Platform {

// The file a copy read, and the version of it: a path that names another file, or this one
// written again since, no longer names what was copied.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1; // never a real size: an identity not filled in matches no version
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    // The last change of the file's data or attributes, where known (0 otherwise): a copy whose
    // time of change moved has been touched since, whatever its other times say.
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;

    bool changeKnown() const { return changedSeconds != 0 || changedNanoseconds != 0; }
};

// The same file: its device and inode, whatever was written into it since. Enough to know that
// a name still leads to a folder, or that a move took the file it meant. No file has inode 0:
// an identity not filled in matches no file.
inline bool sameFile(const FileIdentity &a, const FileIdentity &b)
{
    return a.inode != 0 && a.device == b.device && a.inode == b.inode;
}

// The same file in the same version: its size and time of modification too. A move, to the
// trash and back, keeps them; an inode freed and given to a new file rarely does, but a file
// written again in place and its time set back does: see unchanged().
inline bool sameVersion(const FileIdentity &a, const FileIdentity &b)
{
    return sameFile(a, b) && a.size == b.size && a.modifiedSeconds == b.modifiedSeconds &&
           a.modifiedNanoseconds == b.modifiedNanoseconds;
}

// The same version, untouched since: where both know it, the time of change too, which no
// program can set back. What is removed for good must pass this one.
inline bool unchanged(const FileIdentity &a, const FileIdentity &b)
{
    return sameVersion(a, b) &&
           (!a.changeKnown() || !b.changeKnown() ||
            (a.changedSeconds == b.changedSeconds && a.changedNanoseconds == b.changedNanoseconds));
}

} // namespace kit_Platform
