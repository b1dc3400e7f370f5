// What reaches the console once the run's diagnostics are set up: a normal run keeps Qt's, the
// engine's and the C libraries' messages to itself and prints only the shell's warnings; the debug
// variable leaves everything on and adds the shell's debug lines; variables the reader set are kept.

#include "shell/platform/Diagnostics.h"

#include "core/platform/LogCategories.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryFile>
#include <cstdio>
#include <glib.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Logs in the engine's context category, so each case can check whether that category reaches
// stderr.
Q_LOGGING_CATEGORY(engineLike, "qt.webenginecontext")

// The variables the set-up reads or writes.
const char* const Variables[] = {"KVQ_DEBUG", "QTWEBENGINE_CHROMIUM_FLAGS", "GST_DEBUG", "PULSE_LOG"};

using Environment = std::map<std::string, std::optional<std::string>>; // nullopt: not set

// before holds variables set ahead of setUpDiagnostics, and its nullopt entries are skipped; after
// holds the values expected once it has run, nullopt meaning unset; printed must show up in this
// order, notPrinted nowhere.
struct DiagnosticsCase {
    const char* label;
    Environment before;
    Environment after;
    std::vector<std::string> printed; // parts of what stderr shows, in order
    std::vector<std::string> notPrinted;
};

// Lets gtest name a failing row by its label instead of dumping the struct's bytes.
void PrintTo(const DiagnosticsCase& row, std::ostream* os)
{
    *os << row.label;
}

// Tells an unset variable (nullopt) from one set to an empty string.
std::optional<std::string> variable(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name).toStdString();
}

// Runs `log` with stderr going to a file, and gives back what it printed.
template <typename Log> std::string stderrOf(Log log)
{
    QTemporaryFile file;
    if (!file.open())
        return "(no temporary file)";
    // Flushing before the redirect keeps earlier buffered output out of the file, and flushing
    // after it puts all of log's output into the file before stderr is restored from the saved
    // descriptor.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    log();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // Reads from the start of the file, which is removed when file goes out of scope.
    file.seek(0);
    return file.readAll().toStdString();
}

class DiagnosticsTest : public testing::TestWithParam<DiagnosticsCase> {
protected:
    void SetUp() override
    {
        for (const char* name : Variables) {
            m_saved[name] = variable(name);
            qunsetenv(name);
        }
    }
    // Resetting the filter rules and GLib's default handler leaves later cases starting from Qt's
    // and GLib's own defaults.
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name.c_str(), QByteArray::fromStdString(*value));
            else
                qunsetenv(name.c_str());
        }
        QLoggingCategory::setFilterRules(QString());
        g_log_set_default_handler(g_log_default_handler, nullptr);
    }

private:
    Environment m_saved;
};

TEST_P(DiagnosticsTest, ConsoleGetsWhatTheRunAsksFor)
{
    const DiagnosticsCase& row = GetParam();
    for (const auto& [name, value] : row.before) {
        if (value)
            qputenv(name.c_str(), QByteArray::fromStdString(*value));
    }
    // Runs after the row's variables are set, so it sees them.
    kvq::platform::setUpDiagnostics();
    for (const auto& [name, value] : row.after)
        EXPECT_EQ(variable(name.c_str()), value) << name;

    // One message of each kind: a shell warning, a shell debug line, engine info, an uncategorised
    // Qt warning and a GLib critical in the GStreamer domain.
    const std::string printed = stderrOf([] {
        qCWarning(kvq::logging::storage) << "storage warning";
        qCDebug(kvq::logging::storage) << "storage trace";
        qCInfo(engineLike) << "engine dump";
        qWarning() << "library chatter";
        g_log("GStreamer", G_LOG_LEVEL_CRITICAL, "assertion 'start <= stop' failed");
    });
    // Each search starts where the previous part was found, so the parts must appear in the row's
    // order.
    std::size_t at = 0;
    for (const std::string& part : row.printed) {
        at = printed.find(part, at);
        ASSERT_NE(at, std::string::npos) << "missing \"" << part << "\" in:\n" << printed;
    }
    for (const std::string& part : row.notPrinted)
        EXPECT_EQ(printed.find(part), std::string::npos) << "\"" << part << "\" printed:\n" << printed;
}

const std::vector<std::string> Chatter = {"engine dump", "library chatter", "GStreamer", "storage trace"};

INSTANTIATE_TEST_SUITE_P(
    Runs, DiagnosticsTest,
    testing::Values(
        DiagnosticsCase{"normal_run",
                        {},
                        {{"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-logging --log-level=3"},
                         {"GST_DEBUG", "0"},
                         {"PULSE_LOG", "0"}},
                        {"kvq.storage: storage warning"},
                        Chatter},
        DiagnosticsCase{"debug_variable_zero_is_a_normal_run",
                        {{"KVQ_DEBUG", "0"}},
                        {{"GST_DEBUG", "0"}},
                        {"kvq.storage: storage warning"},
                        Chatter},
        DiagnosticsCase{"the_reader's_own_variables_are_kept",
                        {{"GST_DEBUG", "2"}, {"QTWEBENGINE_CHROMIUM_FLAGS", "--enable-logging=stderr"}},
                        {{"GST_DEBUG", "2"},
                         {"QTWEBENGINE_CHROMIUM_FLAGS", "--enable-logging=stderr"},
                         {"PULSE_LOG", "0"}},
                        {"kvq.storage: storage warning"},
                        Chatter},
        DiagnosticsCase{"debug_variable",
                        {{"KVQ_DEBUG", "1"}},
                        {{"QTWEBENGINE_CHROMIUM_FLAGS", std::nullopt},
                         {"GST_DEBUG", std::nullopt},
                         {"PULSE_LOG", std::nullopt}},
                        {"kvq.storage: storage warning", "kvq.storage: storage trace", "engine dump",
                         "library chatter", "GStreamer-CRITICAL", "assertion 'start <= stop' failed"},
                        {}}),
    [](const testing::TestParamInfo<DiagnosticsCase>& row) {
        // gtest names may hold only letters, digits and underscores:
        // "the_reader's_own_variables_are_kept" becomes "the_readers_own_variables_are_kept".
        std::string name = row.param.label;
        std::erase(name, '\'');
        return name;
    });

} // namespace
