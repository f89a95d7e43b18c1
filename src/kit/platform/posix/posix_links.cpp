// Where a link leads, one step at a time.
#include "kit_PathBytes.h"
#include "kit_Platform.h"

#include <QDir>
#include <QFile>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace kit_Platform {

QStringList linkChain(const QString &path)
{
    QStringList chain;
    QString at = path;
    // The system's own bound on links followed in one path.
    constexpr int kLongest = 40;
    for (int step = 0; step < kLongest; ++step) {
        const QByteArray bytes = kit::bytesFromPath(at);
        struct stat st {};
        if (::lstat(bytes.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(bytes.constData(), target, sizeof target);
        if (length <= 0 || size_t(length) >= sizeof target)
            break;
        const QString next = kit::pathFromBytes(QByteArray(target, length));
        at = QDir::cleanPath(next.startsWith(u'/') ? next
                                                   : at.left(at.lastIndexOf(u'/') + 1) + next);
        chain << at;
    }
    return chain;
}

} // namespace kit_Platform
