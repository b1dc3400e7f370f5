// A flat button takes the left button as Qt's buttons do (pressed by a release over it, not when
// the pointer left it meanwhile) but draws its new look at the event loop's next turn: its command
// runs before any drawing, since in the book's window every drawing composes the whole window.

#include "shell/widgets/FlatButton.h"

#include <QEvent>
#include <QTest>
#include <QWidget>

using namespace kvq;

namespace {

// Counts the paint events a widget receives.
class PaintCount : public QObject {
public:
    // The filter stays installed for the counter's whole life, so count grows with every paint the
    // button gets from then on and the test reads it directly.
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes every event, paints included, on to the widget, so counting never
        // changes how or when the button draws.
        return false;
    }
};

// A row's steps run in order, and MoveOut or MoveBack change the pointer position that later
// presses and releases use.
enum class Step { PressLeft, PressRight, MoveOut, MoveBack, ReleaseLeft, ReleaseRight };

} // namespace

// Declaring the metatype lets QList<Step> serve as a QTest data column.
Q_DECLARE_METATYPE(QList<Step>)

class FlatButtonTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(200, 100);
        m_button = new FlatButton(m_window.get());
        // With this 49 by 49 geometry the button's centre is (24,24) in its own coordinates, and
        // the window is wide enough to hold the outside point as well.
        m_button->setGeometry(10, 10, 49, 49);
        m_window->show();
        // Mouse events and paints are only meaningful once the window is actually shown, so each
        // test starts from an exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void leftButtonPressesOnReleaseOverTheButton_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("downAtTheEnd");
        using enum Step;
        QTest::newRow("click") << QList{PressLeft, ReleaseLeft} << 1 << false;
        QTest::newRow("held") << QList{PressLeft} << 0 << true;
        // A release away from the button gives no click even though the press started on it.
        QTest::newRow("dragged off and released") << QList{PressLeft, MoveOut, ReleaseLeft} << 0 << false;
        QTest::newRow("dragged off, back, released")
            << QList{PressLeft, MoveOut, MoveBack, ReleaseLeft} << 1 << false;
        // While the left button is still held, leaving the button drops its down state, so isDown
        // is false here.
        QTest::newRow("dragged off and held") << QList{PressLeft, MoveOut} << 0 << false;
        QTest::newRow("right button") << QList{PressRight, ReleaseRight} << 0 << false;
        QTest::newRow("release without a press") << QList{ReleaseLeft} << 0 << false;
    }

    void leftButtonPressesOnReleaseOverTheButton()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(int, clicks);
        QFETCH(bool, downAtTheEnd);
        int clicked = 0;
        connect(m_button, &QAbstractButton::clicked, this, [&] { ++clicked; });
        const QPoint inside = m_button->rect().center();
        // For example (24,24) plus (100,0) gives (124,24), past the 49-pixel width but still
        // inside the 200-pixel window.
        const QPoint outside = inside + QPoint(100, 0);
        QPoint pointer = inside;
        for (Step step : steps) {
            switch (step) {
            case Step::PressLeft:
                QTest::mousePress(m_button, Qt::LeftButton, {}, pointer);
                break;
            case Step::PressRight:
                QTest::mousePress(m_button, Qt::RightButton, {}, pointer);
                break;
            case Step::MoveOut:
                // The assignment inside the call keeps the new position for the steps that follow.
                QTest::mouseMove(m_button, pointer = outside);
                break;
            case Step::MoveBack:
                QTest::mouseMove(m_button, pointer = inside);
                break;
            case Step::ReleaseLeft:
                QTest::mouseRelease(m_button, Qt::LeftButton, {}, pointer);
                break;
            case Step::ReleaseRight:
                QTest::mouseRelease(m_button, Qt::RightButton, {}, pointer);
                break;
            }
        }
        QCOMPARE(clicked, clicks);
        QCOMPARE(m_button->isDown(), downAtTheEnd);
    }

    void commandRunsBeforeTheButtonIsDrawnAndTheLookFollows()
    {
        const PaintCount paints(m_button);
        int paintsAtCommand = -1;
        // The lambda snapshots the paint count at the moment the command runs, which is what
        // separates running the command from drawing.
        connect(m_button, &QAbstractButton::clicked, this, [&] { paintsAtCommand = paints.count; });
        QTest::mouseClick(m_button, Qt::LeftButton);
        QCOMPARE(paintsAtCommand, 0);
        // QTRY_VERIFY spins the event loop until a paint arrives, showing the new look is drawn on
        // a later turn.
        QTRY_VERIFY(paints.count > 0);
    }

private:
    std::unique_ptr<QWidget> m_window;
    FlatButton* m_button = nullptr;
};

QTEST_MAIN(FlatButtonTest)
#include "FlatButtonTest.moc"
