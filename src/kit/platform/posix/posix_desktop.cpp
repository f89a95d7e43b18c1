#include "kit_Platform.h"
#include "posix_files.h"

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace kit_Platform {

void prepareProcess()
{
    // A file-size limit must make a copy fail and be reported, not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

QString desktopFolder()
{
    // xdg-user-dirs' name for it (~/Desktop, ~/Bureau, ...). Many homes have none (minimal
    // installs, desktops that hide it): the home folder stands in, so that the default root is
    // never a missing folder.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folderExists(desktop))
        return desktop;
    return QDir::homePath();
}

QStringList windowFontFiles()
{
    // Debian's fonts-wine ships a metric-compatible Tahoma in a folder fontconfig does not scan.
    // Its tahomabd.ttf is left out: only its small bitmaps are bold, its outlines (which Qt
    // draws) have the regular strokes. Without it Qt thickens the regular face for bold.
    return {QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")};
}

Opening openWithDesktop(const QByteArray &url, int waitMs, QByteArray *said)
{
    // Its output goes to a file in memory, read only when it failed: a missing file manager
    // makes it print many lines that would otherwise fill the user's terminal.
    posix::Fd output(::memfd_create("opener", MFD_CLOEXEC));
    if (!output) {
        *said = std::strerror(errno);
        return Opening::Failed;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, output.get(), 2);
    QByteArray program("xdg-open");
    QByteArray argument = url;
    char *argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int spawned =
        ::posix_spawnp(&child, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        *said = "xdg-open : " + QByteArray(std::strerror(spawned));
        return Opening::Failed;
    }
    // Waited for through a descriptor, with a deadline, never by polling.
    posix::Fd ended(int(::syscall(SYS_pidfd_open, child, 0)));
    pollfd wait{ended.get(), POLLIN, 0};
    // Left running when it has not ended by then, or when the system cannot say: it is reaped
    // with the program.
    if (!ended || ::poll(&wait, 1, waitMs) == 0)
        return Opening::Started;
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return Opening::Started;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return Opening::Opened;
    said->clear();
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::pread(output.get(), buffer, sizeof buffer, said->size())) > 0 &&
           said->size() < 64 * 1024)
        said->append(buffer, got);
    return Opening::Failed;
}

} // namespace kit_Platform
