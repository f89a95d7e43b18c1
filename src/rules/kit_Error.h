#pragma once

#include <QString>
#include <exception>

namespace kit {

// The error that ends the current handler and reaches the window's error box. It carries the
// user-facing French message as text, so that no encoding round trip can damage its accents.
// `reason`, when known, says why in the user's words; the box shows it on a line of its own.
class Error : public std::exception {
public:
    explicit Error(QString message, QString reason = {})
        : m_message(std::move(message)), m_reason(std::move(reason)), m_utf8(m_message.toUtf8())
    {}
    const QString &message() const noexcept { return m_message; }
    const QString &reason() const noexcept { return m_reason; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_reason;
    QByteArray m_utf8;
};

// The message of any escaped exception, ours or the standard library's.
QString errorMessage(const std::exception &e);
// Its reason: empty but for ours that know one.
QString errorReason(const std::exception &e);

} // namespace kit
