#include "core/platform/DesktopAutomationServer.h"

#include "core/platform/Error.h"

#include <QFile>
#include <QFileInfo>

// GIO's headers name struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace kvq {

namespace {

struct OfficeProgram {
    const char* progId;
    const char* mimeType;
    const char* collection;
};

constexpr OfficeProgram Programs[] = {
    {"Word.Application", "application/msword", "Documents"},
    {"Excel.Application", "application/vnd.ms-excel", "Workbooks"},
};

const OfficeProgram* programFor(const QString& progId)
{
    for (const OfficeProgram& program : Programs) {
        if (progId == QLatin1String(program.progId))
            return &program;
    }
    return nullptr;
}

GAppInfo* defaultApplication(const OfficeProgram& program)
{
    return g_app_info_get_default_for_type(program.mimeType, FALSE);
}

// The desktop starts an application through a helper process, so a program that cannot run is
// only noticed after the launch has been reported as done, and the reader would see nothing. What
// the system needs to run it is checked first: the program file, and for a script its interpreter.
bool canStart(GAppInfo* application)
{
    // The program as the launch will run it: the command line's first word, unquoted (the
    // application's "executable" keeps the quotes of its command line).
    QByteArray executable = g_app_info_get_executable(application);
    if (const char* commandLine = g_app_info_get_commandline(application)) {
        gchar** words = nullptr;
        if (g_shell_parse_argv(commandLine, nullptr, &words, nullptr)) {
            executable = words[0];
            g_strfreev(words);
        }
    }
    if (executable.isEmpty())
        return false;
    gchar* found = g_find_program_in_path(executable.constData());
    if (!found)
        return false;
    QFile program(QFile::decodeName(found));
    g_free(found);
    if (!program.open(QIODevice::ReadOnly))
        return true; // a program one may run but not read is no script: the system runs it as it is
    const QByteArray head = program.read(256);
    if (!head.startsWith("#!"))
        return true;
    const auto upTo = [](const QByteArray& text, char end) {
        const qsizetype at = text.indexOf(end);
        return at < 0 ? text : text.first(at);
    };
    QByteArray line = upTo(head.sliced(2), '\n').replace('\t', ' ').trimmed();
    const QFileInfo interpreter(QFile::decodeName(upTo(line, ' ')));
    return interpreter.isFile() && interpreter.isExecutable();
}

class DesktopApplication : public AutomationObject {
public:
    DesktopApplication(GAppInfo* application, const OfficeProgram& program)
        : m_application(application), m_program(program)
    {
    }
    ~DesktopApplication() override { g_object_unref(m_application); }
    DesktopApplication(const DesktopApplication&) = delete;
    DesktopApplication& operator=(const DesktopApplication&) = delete;

    // A desktop application has no hidden state to be taken out of: it shows itself with the file
    // it is given, so there is nothing to do before open().
    void setVisible(bool /*visible*/) override {}

    void open(const QString& collection, const QString& path) override
    {
        if (collection != QLatin1String(m_program.collection))
            throw Error(QStringLiteral("Неизвестное имя: ") + collection);
        GFile* file = g_file_new_for_path(QFile::encodeName(path).constData());
        GList* files = g_list_append(nullptr, file);
        GError* error = nullptr;
        const gboolean launched = g_app_info_launch(m_application, files, nullptr, &error);
        g_list_free(files);
        g_object_unref(file);
        if (!launched) {
            const QString text = error ? QString::fromUtf8(error->message)
                                       : QStringLiteral("Программа не запустилась: ") +
                                             QString::fromUtf8(g_app_info_get_executable(m_application));
            g_clear_error(&error);
            throw Error(text);
        }
    }

private:
    GAppInfo* m_application;
    const OfficeProgram& m_program;
};

} // namespace

QString DesktopAutomationServer::mimeTypeFor(const QString& progId)
{
    const OfficeProgram* program = programFor(progId);
    return program ? QString::fromLatin1(program->mimeType) : QString();
}

bool DesktopAutomationServer::isRegistered(const QString& progId) const
{
    const OfficeProgram* program = programFor(progId);
    if (!program)
        return false;
    GAppInfo* application = defaultApplication(*program);
    if (!application)
        return false;
    g_object_unref(application);
    return true;
}

std::unique_ptr<AutomationObject> DesktopAutomationServer::createObject(const QString& progId)
{
    const OfficeProgram* program = programFor(progId);
    if (!program)
        throw Error(QStringLiteral("Неизвестная программа: ") + progId);
    GAppInfo* application = defaultApplication(*program);
    if (!application)
        throw Error(QStringLiteral("Нет программы для ") + QString::fromLatin1(program->mimeType));
    if (!canStart(application)) {
        const QString text = QStringLiteral("Программа не может быть запущена: ") +
                             QString::fromUtf8(g_app_info_get_executable(application));
        g_object_unref(application);
        throw Error(text);
    }
    return std::make_unique<DesktopApplication>(application, *program);
}

} // namespace kvq
