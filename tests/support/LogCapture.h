#pragma once

// Keeps every message logged while it lives, instead of printing it, so that a test can check what
// a reader of outside data logged and under which category. While it lives, the shell's own
// categories log at every level.

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <string>
#include <vector>

namespace kvq::test {

class LogCapture {
public:
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handle)), m_outer(s_current)
    {
        s_current = this;
        QLoggingCategory::setFilterRules(QStringLiteral("kvq.*=true"));
    }
    ~LogCapture()
    {
        if (!m_outer)
            QLoggingCategory::setFilterRules(QString());
        s_current = m_outer;
        qInstallMessageHandler(m_previous);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Message>& messages() const { return m_messages; }

    // Whether a message of the type, under the category, holds every one of the parts.
    bool has(QtMsgType type, const QString& category, const QStringList& parts) const
    {
        for (const Message& message : m_messages) {
            if (message.type != type || message.category != category)
                continue;
            bool all = true;
            for (const QString& part : parts)
                all = all && message.text.contains(part);
            if (all)
                return true;
        }
        return false;
    }

    // Everything kept, one message a line, for a failing test's output.
    std::string dump() const
    {
        QString text;
        for (const Message& message : m_messages)
            text += message.category + QStringLiteral(": ") + message.text + u'\n';
        return text.isEmpty() ? std::string("(nothing logged)") : text.toStdString();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (s_current)
            s_current->m_messages.push_back(
                {type, QString::fromLatin1(context.category ? context.category : "default"), text});
    }

    static inline LogCapture* s_current = nullptr;
    QtMessageHandler m_previous;
    LogCapture* m_outer;
    std::vector<Message> m_messages;
};

} // namespace kvq::test
