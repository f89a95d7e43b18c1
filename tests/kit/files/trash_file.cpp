// Sends a file to the trash in a process of its own, so that a test can watch its system calls
// from outside (strace).
//
//   rangeur-test-trash-file [--named] PATH
//
// --named takes the way of file systems that refuse unnamed temporary files. Prints why the
// file stayed in place and exits with 1.
#include "kit_FILE.h"

#include <QFile>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    const bool named = argc == 3 && std::strcmp(argv[1], "--named") == 0;
    if (argc != (named ? 3 : 2)) {
        std::fprintf(stderr, "usage: %s [--named] PATH\n", argv[0]);
        return 2;
    }
    kit_FILE::setTestSeams({{}, named});
    const QString path = QFile::decodeName(argv[argc - 1]);
    if (kit_FILE::SendToRecycleBin(path))
        return 0;
    std::printf("not trashed\n");
    return 1;
}
