/*
 * Runs a program under strace with its log sent to a file in a temporary folder, then turns each
 * logged line into a TracedCall. When strace is missing, does not end within a minute, is refused
 * ptrace or leaves no log, the result carries only errorText. Otherwise every line goes through
 * splitCall to part name, arguments and result. Calls that strace split between threads are
 * joined: the unfinished half is stored and its index kept per thread, and the thread's later
 * "resumed" line fills in the rest.
 */
#include "SystemCallTrace.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

int TracedCall::firstDescriptor() const
{
    // Counts leading digits only, so "3</tmp/a>, 0" gives 3, while "AT_FDCWD, ..." or an empty
    // argument list gives -1.
    qsizetype digits = 0;
    while (digits < arguments.size() && arguments[digits].isDigit())
        ++digits;
    return digits == 0 ? -1 : arguments.left(digits).toInt();
}

namespace {

// "name(arguments) = result", or its first or last part where strace split the call; strace
// pads short calls with spaces before the " = ".
void splitCall(const QString &text, TracedCall *call)
{
    // lastIndexOf picks the last ")" followed by spaces and "= " that runs to the end, so a ") = "
    // inside the arguments is not taken for the result.
    static const QRegularExpression end(QStringLiteral(R"(\)\s+= (.*)$)"));
    const qsizetype open = text.indexOf(u'(');
    call->name = text.left(open);
    QRegularExpressionMatch returned;
    const qsizetype at = text.lastIndexOf(end, -1, &returned);
    // With no result (an unfinished half), the arguments run to the end of the text. Example:
    // "close(3</a>) = 0" has '(' at 5 and the match at 11, giving arguments "3</a>" and result
    // "0".
    call->arguments = text.mid(open + 1, at < 0 ? -1 : at - open - 1);
    if (at >= 0)
        call->result = returned.captured(1).trimmed();
}

} // namespace

SystemCallTrace traceSystemCalls(const QString &program, const QStringList &arguments,
                                 const QStringList &straceOptions)
{
    SystemCallTrace trace;
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        trace.errorText = QStringLiteral("strace is missing (scripts/setup --test installs it)");
        return trace;
    }
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("trace"));
    QProcess traced;
    // LeakSanitizer refuses to run under a tracer and fails the program: in a sanitized build,
    // the helper's leaks are left to the test's own run.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // Keeps any existing sanitizer options and adds the new one after a ':' separator.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (sanitizer.isEmpty() ? QString() : sanitizer + u':') +
                           QStringLiteral("detect_leaks=0"));
    traced.setProcessEnvironment(environment);
    // -f follows the program's threads and children, -y prints each descriptor with its path,
    // signal=none keeps signal lines out of the log. Caller options come before "--" so strace
    // reads them as its own.
    traced.start(strace, QStringList{QStringLiteral("-f"), QStringLiteral("-qq"),
                                     QStringLiteral("-y"), QStringLiteral("-e"),
                                     QStringLiteral("signal=none"), QStringLiteral("-o"), log} +
                             straceOptions + QStringList{QStringLiteral("--"), program} +
                             arguments);
    const bool finished = traced.waitForFinished(60000);
    trace.output = traced.readAllStandardOutput();
    trace.errors = traced.readAllStandardError();
    const QString errors = QString::fromLocal8Bit(trace.errors);
    if (!finished || traced.exitStatus() != QProcess::NormalExit) {
        trace.errorText = QStringLiteral("strace did not end: ") + traced.errorString();
        return trace;
    }
    // A container may forbid tracing altogether.
    if (errors.contains(QStringLiteral("ptrace"), Qt::CaseInsensitive) &&
        errors.contains(QStringLiteral("Operation not permitted"))) {
        trace.refused = true;
        trace.errorText = QStringLiteral("tracing is refused here: ") + errors.trimmed();
        return trace;
    }
    // strace exits with the program's own status.
    trace.exitCode = traced.exitCode();
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) {
        trace.errorText = QStringLiteral("strace traced nothing: ") + errors.trimmed();
        return trace;
    }

    // Each line is "PID  call", the call whole or split into "name(arguments <unfinished ...>"
    // and "<... name resumed>arguments) = result" when another thread's call came between.
    QHash<qint64, int> unfinished; // thread -> its call left open
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const qsizetype space = line.indexOf(u' ');
        // The text before the first space is the pid that -f prefixes to each line.
        const qint64 thread = line.left(space).toLongLong();
        const QString text = line.mid(space).trimmed();
        static const QString resumed = QStringLiteral(" resumed>");
        if (text.startsWith(QStringLiteral("<... "))) {
            const auto open = unfinished.constFind(thread);
            // A resumed half with no open call on its thread is dropped.
            if (open == unfinished.constEnd())
                continue;
            TracedCall &call = trace.calls[*open];
            TracedCall end;
            // The "x(" prefix gives splitCall a name to throw away, so `"hi", 2) = 2` yields the
            // arguments `"hi", 2` and the result "2".
            splitCall(QStringLiteral("x(") + text.mid(text.indexOf(resumed) + resumed.size()),
                      &end);
            call.arguments += end.arguments;
            call.result = end.result;
            // The call's end is the line of its resumed half, which is what lets `returned` order
            // calls across threads.
            call.returned = i;
            unfinished.remove(thread);
            continue;
        }
        if (text.isEmpty() || !text.front().isLetter())
            continue; // the program's exit
        TracedCall call;
        call.thread = thread;
        call.entered = call.returned = i;
        static const QString split = QStringLiteral(" <unfinished ...>");
        if (text.endsWith(split)) {
            splitCall(text.chopped(split.size()), &call);
            // The index is taken before append, so it is the position this call will occupy.
            unfinished.insert(thread, int(trace.calls.size()));
        } else {
            splitCall(text, &call);
        }
        trace.calls.append(call);
    }
    return trace;
}
