/*
 * Turns command lines into what the program acts on: a Windows-style splitter built on one
 * argument reader, argv readers that make file arguments absolute, the French help texts, and a
 * check that Qt can open a window.
 */
#include "kit_CommandLine.h"

#include "kit_PathBytes.h"
#include "kit_Paths.h"

namespace kit {

namespace {

// Only codes 1 to 32 are skipped between arguments. A NUL is not, so a NUL met there yields an
// empty argument, which ends splitWindowsCommandLine's list.
bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}
// Unlike isBlank it includes NUL, so an unquoted argument stops at any blank, control character or
// NUL.
bool endsArgument(QChar c)
{
    return c.unicode() <= 32;
}

// Reads one argument from pos; returns it (possibly empty at the end of the line).
QString readArgument(const QString &line, qsizetype &pos)
{
    const qsizetype n = line.size();
    auto at = [&](qsizetype i) { return i < n ? line[i] : QChar(u'\0'); };
    for (;;) {
        while (pos < n && isBlank(line[pos]))
            ++pos;
        // An empty quoted pair is skipped like a blank, and the loop repeats for the blanks after
        // it, so `a "" b` gives a then b.
        if (at(pos) == u'"' && at(pos + 1) == u'"')
            pos += 2;
        else
            break;
    }
    QString arg;
    while (pos < n && !endsArgument(line[pos])) {
        // A quote opens a run where blanks are kept and the quotes are dropped: ab"c d"e gives abc
        // de.
        if (line[pos] == u'"') {
            ++pos;
            // An unclosed quote takes the rest of the line, or stops at a NUL.
            while (pos < n && line[pos] != u'"' && line[pos] != u'\0')
                arg += line[pos++];
            if (pos < n && line[pos] == u'"')
                ++pos;
        } else {
            arg += line[pos++];
        }
    }
    return arg;
}

} // namespace

QStringList splitWindowsCommandLine(const QString &commandLine)
{
    QStringList args;
    qsizetype pos = 0;
    readArgument(commandLine, pos); // the executable's path
    for (;;) {
        QString arg = readArgument(commandLine, pos);
        // Any empty result ends the list: the line's end, a NUL, or a lone quote with nothing
        // after it.
        if (arg.isEmpty())
            break;
        args << arg;
    }
    return args;
}

namespace {

// A file argument as the rules see it: decoded, and absolute against the current folder.
QString fileArgument(const char *arg, const QString &currentFolder)
{
    // Kept byte for byte: a name that is not UTF-8 still names its file.
    return absolutePath(pathFromBytes(arg), currentFolder, nativePathStyle);
}

} // namespace

QStringList filesFromArgv(int argc, const char *const *argv, const QString &currentFolder)
{
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && *argv[i])
            files << fileArgument(argv[i], currentFolder);
    }
    return files;
}

CommandLine parseCommandLine(int argc, const char *const *argv, const QString &currentFolder)
{
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i] || !*argv[i])
            continue;
        const QByteArray arg(argv[i]);
        // A lone "-" falls through to the file branch, as does everything once "--" has been seen,
        // so a second "--" is a file.
        if (!optionsEnded && arg.startsWith('-') && arg != "-") {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--menu") {
                // Not decisive: reading goes on, so --menu may come before or after the files.
                line.fromMenu = true;
            } else if (arg == "--help" || arg == "-h") {
                // The first decisive option returns at once and leaves later arguments unread:
                // `--help --bogus` gives Help, and `--bogus --help` gives Misused.
                line.action = CommandLine::Action::Help;
                return line;
            } else if (arg == "--version") {
                line.action = CommandLine::Action::Version;
                return line;
            } else if (arg == "--annuler") {
                line.action = CommandLine::Action::Undo;
                return line;
            } else {
                // Matching is exact and case-sensitive, so -x, --Menu or --menu=1 land here.
                line.action = CommandLine::Action::Misused;
                line.unknownOption = QString::fromUtf8(arg);
                return line;
            }
            continue;
        }
        line.files << fileArgument(argv[i], currentFolder);
    }
    return line;
}

QString usageText(const QString &programName)
{
    return QStringLiteral(
               "Usage : %1 [--menu] [--] FICHIER...\n"
               "        %1 --annuler\n"
               "Range les fichiers donnés dans un nouveau dossier : une petite fenêtre demande\n"
               "le nom du dossier et le dossier racine, puis chaque fichier y est copié et son\n"
               "original mis à la corbeille.\n"
               "\n"
               "  --menu     lancé depuis le menu des applications : sans fichier, demande\n"
               "             les fichiers à ranger au lieu de refuser\n"
               "  --annuler  annule le dernier rangement : remet chaque fichier où il était,\n"
               "             retire les copies et le dossier créé (une seconde fois, le\n"
               "             rangement d'avant)\n"
               "  -h, --help affiche cette aide et quitte\n"
               "  --version  affiche la version et quitte\n"
               "  --         fin des options : ce qui suit est un fichier, même s'il commence\n"
               "             par un tiret\n")
        .arg(programName);
}

QString versionText(const QString &programName, const QString &version)
{
    return QStringLiteral("%1 %2\n").arg(programName, version);
}

QString misuseText(const QString &programName, const QString &unknownOption)
{
    return QStringLiteral("%1 : option inconnue « %2 »\n").arg(programName, unknownOption) +
           usageText(programName);
}

bool hasDisplayFor(const QString &qpaPlatform, const QString &display,
                   const QString &waylandDisplay)
{
    QStringList platforms;
    // Only the name before ':' counts: "wayland:opt;xcb" gives wayland then xcb.
    for (const QString &entry : qpaPlatform.split(u';', Qt::SkipEmptyParts))
        platforms.append(entry.section(u':', 0, 0).trimmed());
    // An empty variable, or one made only of ';', tries xcb then wayland.
    if (platforms.isEmpty())
        platforms = {QStringLiteral("xcb"), QStringLiteral("wayland")};
    for (const QString &platform : platforms) {
        if (platform == QLatin1String("xcb")) {
            if (!display.isEmpty())
                return true;
        } else if (platform.startsWith(QLatin1String("wayland"))) {
            if (!waylandDisplay.isEmpty())
                return true;
        } else if (!platform.isEmpty()) {
            return true;
        }
    }
    return false;
}

QString noDisplayText(const QString &programName)
{
    return QStringLiteral("%1 : aucun affichage graphique (DISPLAY ou WAYLAND_DISPLAY)\n")
        .arg(programName);
}

} // namespace kit
