#pragma once

#include <QString>
#include <exception>

namespace kvq {

// The one error type of the shell. Its text is what the reader sees: the application's
// default error handler shows it in a message box and skips the rest of the command.
class Error : public std::exception {
public:
    explicit Error(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}

    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// What the reader is told of an exception: our own error's text, or what another one says.
inline QString errorText(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->text();
    return QString::fromLocal8Bit(error.what());
}

} // namespace kvq
