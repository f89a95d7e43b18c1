#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A program run under strace (-f, -y): what the system really did, call by call, and the
// faults strace can inject into those calls.

// One system call of the traced program, its parts joined where strace split it between
// threads.
struct TracedCall {
    qint64 thread = 0;
    QString name;      // "fdatasync"
    QString arguments; // "3</tmp/x/#1234 (deleted)>", as strace prints them
    QString result;    // "0", "-1 EINTR (Interrupted system call) (INJECTED)"
    int entered = 0;   // where the call starts and ends among the trace's lines: a call that
    int returned = 0;  // returned before another entered has a smaller `returned`
    bool succeeded() const { return result == QStringLiteral("0"); }
    // The descriptor the call's first argument names, or -1.
    int firstDescriptor() const;
};

struct SystemCallTrace {
    QString errorText;    // why strace did not run the program; empty when it did
    bool refused = false; // strace is not allowed to trace here (ptrace refused)
    int exitCode = -1;    // the traced program's
    QByteArray output;    // its standard output
    QByteArray errors;    // its error output, with strace's own
    QVector<TracedCall> calls;
};

// Runs the program under strace with these options (`-e trace=...`, `-e inject=...`).
SystemCallTrace traceSystemCalls(const QString &program, const QStringList &arguments,
                                 const QStringList &straceOptions);
