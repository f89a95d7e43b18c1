#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace kit_Platform {
class HeldFolder;
}

namespace kit_DIR {

// Makes sure the folder exists, creating every missing parent, the outermost first. Failures
// are shown in a plain message box and give false; the levels made before a failure stay.
// Raises kit::Error when the outermost missing folder is a relative name without a separator.
// `made`, when given, receives each level made, the outermost first.
bool CreateDir(const QString &path, QStringList *made = nullptr);

// Takes back the levels CreateDir made (`made`, the outermost first), the innermost first, each
// only while it is empty: what anyone put there meanwhile stays, with the folders holding it.
void RemoveMadeFolders(const QStringList &made);

// True when a folder exists at the path. Links count when their target can be reached; an
// error other than "no such entry" (access denied, for instance) counts as an existing folder.
bool folderExists(const QString &path);

// The folder is used only when it exists, never created: false and the failure box of
// CreateDir when it is missing.
bool UseExistingDir(const QString &path);

// Takes the run's target folder, once it exists, for the copies: held open from now on, so that
// a folder or a link put at its path later changes nothing. Refused, with the failure box of
// CreateDir that says why, when it is a link, or, unless the run has just made it (`justMade`),
// when it is another user's or other users may write in it without the sticky bit: they could
// remove or replace the copies.
class HeldTarget {
public:
    HeldTarget();
    explicit HeldTarget(std::unique_ptr<kit_Platform::HeldFolder> folder);
    ~HeldTarget();
    HeldTarget(HeldTarget &&) noexcept;
    HeldTarget &operator=(HeldTarget &&) noexcept;
    explicit operator bool() const { return m_folder != nullptr; }

private:
    std::unique_ptr<kit_Platform::HeldFolder> m_folder;
};
HeldTarget HoldTarget(const QString &path, bool justMade);

// The current folder as the user's shell names it (links on the way not resolved).
QString currentFolder();

} // namespace kit_DIR
