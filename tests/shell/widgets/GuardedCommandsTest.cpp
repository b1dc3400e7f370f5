// Commands reached from signals run under the guard: an error ends the command, goes to the
// reporter and never reaches the code that emitted the signal.

#include "shell/widgets/GuardedCommands.h"

#include "core/platform/Error.h"
#include "support/RecordingReporter.h"

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

using kvq::test::RecordingReporter;

// pressedAt carries two arguments so the cases can check commands that take fewer of them than the
// signal sends.
class Control : public QObject {
    Q_OBJECT
signals:
    void clicked(bool checked);
    void pressedAt(const QPoint& at, int button);
};

// The failing commands add "started" before throwing, so a case shows that the command ran up to
// its error and then stopped there.
class Window : public QObject {
public:
    QStringList done;
    void press() { done << QStringLiteral("press"); }
    void failWithError()
    {
        done << QStringLiteral("started");
        throw kvq::Error(QStringLiteral("Не удалось сохранить настройку «Start»"));
    }
    void failWithOther()
    {
        done << QStringLiteral("started");
        throw std::runtime_error("disk full");
    }
};

// done is the expected log in window.done, and reported is the list of texts the reporter is
// expected to hold afterwards.
struct Case {
    const char* name;
    // Wires the command and sets it off as the control would, twice: a command that failed once
    // still runs the next time.
    std::function<void(Control&, Window&, kvq::ErrorReporter&)> wireAndFire;
    QStringList done;
    QStringList reported;
};

// gtest uses this to name the row in failure output instead of dumping the struct's bytes.
void PrintTo(const Case& row, std::ostream* out)
{
    *out << row.name;
}

class GuardedCommands : public testing::TestWithParam<Case> {};

TEST_P(GuardedCommands, RunTheCommandAndReportWhatItRaises)
{
    const Case& row = GetParam();
    Control control;
    Window window;
    RecordingReporter reporter;
    // Passing this assertion shows that no exception thrown by a command escapes through emit to
    // the test.
    ASSERT_NO_THROW(row.wireAndFire(control, window, reporter));
    EXPECT_EQ(window.done, row.done);
    EXPECT_EQ(reporter.texts, row.reported);
}

void clickTwice(Control& control)
{
    emit control.clicked(true);
    emit control.clicked(false);
}

// The expected report is exactly the text failWithError throws, so an Error is reported by its own
// text.
const QString SaveError = QStringLiteral("Не удалось сохранить настройку «Start»");

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardedCommands,
    testing::Values(Case{"member_command_takes_none_of_the_signals_arguments",
                         [](Control& c, Window& w, kvq::ErrorReporter& r) {
                             // clicked sends a bool that press does not take, so the argument is
                             // dropped; both emits run press once each.
                             kvq::connectCommand(r, &c, &Control::clicked, &w, &Window::press);
                             clickTwice(c);
                         },
                         {"press", "press"},
                         {}},
                    Case{"the_shells_error_is_reported_and_stops_the_command",
                         [](Control& c, Window& w, kvq::ErrorReporter& r) {
                             kvq::connectCommand(r, &c, &Control::clicked, &w, &Window::failWithError);
                             clickTwice(c);
                         },
                         {"started", "started"},
                         {SaveError, SaveError}},
                    Case{"any_other_exception_is_reported_by_its_text",
                         [](Control& c, Window& w, kvq::ErrorReporter& r) {
                             kvq::connectCommand(r, &c, &Control::clicked, &w, &Window::failWithOther);
                             clickTwice(c);
                         },
                         {"started", "started"},
                         {"disk full", "disk full"}},
                    Case{"callable_takes_the_first_argument_only",
                         [](Control& c, Window& w, kvq::ErrorReporter& r) {
                             // The callable takes only the QPoint, so the int button argument of
                             // pressedAt is left off.
                             kvq::connectCommand(r, &c, &Control::pressedAt, &w, [&w](const QPoint& at) {
                                 w.done << QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
                             });
                             emit c.pressedAt({3, 4}, 1);
                             emit c.pressedAt({5, 6}, 2);
                         },
                         {"3,4", "5,6"},
                         {}},
                    Case{"callable_takes_every_argument_and_may_fail",
                         [](Control& c, Window& w, kvq::ErrorReporter& r) {
                             kvq::connectCommand(
                                 r, &c, &Control::pressedAt, &w, [&w](const QPoint& at, int button) {
                                     w.done << QStringLiteral("%1 at %2").arg(button).arg(at.x());
                                     if (button == 2)
                                         throw kvq::Error(QStringLiteral("right button"));
                                 });
                             // The first emit records "2 at 3" and then throws; the second still
                             // runs, so done has two entries but only one report.
                             emit c.pressedAt({3, 4}, 2);
                             emit c.pressedAt({5, 6}, 1);
                         },
                         {"2 at 3", "1 at 5"},
                         {"right button"}},
                    Case{"called_with_nothing_as_a_timer_calls_it",
                         [](Control&, Window& w, kvq::ErrorReporter& r) {
                             // guardedCommand yields a callable taking no arguments, and each call
                             // reports its own error without throwing.
                             const auto command = kvq::guardedCommand(r, &w, &Window::failWithError);
                             command();
                             command();
                         },
                         {"started", "started"},
                         {SaveError, SaveError}},
                    Case{"a_command_whose_receiver_is_gone_is_not_called",
                         [](Control& c, Window& w, kvq::ErrorReporter& r) {
                             // The callable captures w, not gone, so only the receiver's
                             // destruction keeps "late" from being added.
                             auto gone = std::make_unique<Window>();
                             kvq::connectCommand(r, &c, &Control::clicked, gone.get(),
                                                 [&w] { w.done << "late"; });
                             kvq::connectCommand(r, &c, &Control::clicked, &w, &Window::press);
                             // gone is destroyed before the clicks, so only the command whose
                             // receiver is w runs, twice.
                             gone.reset();
                             clickTwice(c);
                         },
                         {"press", "press"},
                         {}}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace

#include "GuardedCommandsTest.moc"
