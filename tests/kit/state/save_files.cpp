// Saves files as the program saves its own, in a process of its own, so that a test can watch
// its system calls from outside (strace).
//
//   rangeur-test-save-files [--named] PATH CONTENT [PATH CONTENT]...
//
// One file is saved alone; several together, as one batch. --named takes the way of file systems
// that refuse unnamed temporary files. Prints the error of a failed save and exits with 1.
#include "kit_FILE.h"
#include "kit_SaveFile.h"
#include "kit_Saving.h"

#include <QFile>
#include <QStringList>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    int first = 1;
    const bool named = argc > 1 && std::strcmp(argv[1], "--named") == 0;
    if (named)
        ++first;
    if (argc - first < 2 || (argc - first) % 2 != 0) {
        std::fprintf(stderr, "usage: %s [--named] PATH CONTENT [PATH CONTENT]...\n", argv[0]);
        return 2;
    }
    kit_FILE::setTestSeams({{}, named});
    QStringList errors;
    if (argc - first == 2) {
        const kit::SaveResult result =
            kit::saveWholeFile(QFile::decodeName(argv[first]), QByteArray(argv[first + 1]));
        if (!result.ok)
            errors << result.errorText;
    } else {
        kit_Saving::Batch batch;
        const kit_Saving::Raise raise = [&](const kit::SaveResult &failure) {
            errors << failure.errorText;
        };
        for (int i = first; i < argc; i += 2)
            batch.add(QFile::decodeName(argv[i]), QByteArray(argv[i + 1]), raise);
        batch.commit();
    }
    for (const QString &error : errors)
        std::printf("%s\n", qPrintable(error));
    return errors.isEmpty() ? 0 : 1;
}
