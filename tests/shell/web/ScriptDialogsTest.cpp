// A page's script dialogs as the book shows them: its own Russian windows, stoppable from the
// second one on a page, answering as the reader answered.

#include "shell/web/ScriptDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kvq;

namespace {

QDialog* openDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == u"scriptdialog" && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    }
    return nullptr;
}

QPushButton* button(QDialog* dialog, const QString& text)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Runs `reader` on the dialog once it shows, from the event loop the dialog waits in.
void whenShown(const std::function<void(QDialog*)>& reader)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, reader] {
        if (QDialog* dialog = openDialog()) {
            poll->stop();
            poll->deleteLater();
            reader(dialog);
        }
    });
    poll->start();
}

} // namespace

class ScriptDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void secondDialogOffersToStopThePage();
    void answers_data();
    void answers();
    void closingTheOwnerEndsTheDialog();
};

void ScriptDialogsTest::secondDialogOffersToStopThePage()
{
    QWidget owner;
    owner.show();
    ScriptDialogs dialogs(owner);

    bool firstHadChoice = true;
    whenShown([&](QDialog* d) {
        QCOMPARE(d->windowTitle(), ScriptDialogs::caption());
        firstHadChoice = d->findChild<QCheckBox*>() != nullptr;
        QVERIFY(d->findChild<QLabel*>()->text() == u"Первое");
        QVERIFY(!button(d, QStringLiteral("Отмена")));
        button(d, QStringLiteral("ОК"))->click();
    });
    dialogs.alert(QStringLiteral("Первое"));
    QVERIFY(!firstHadChoice);

    whenShown([](QDialog* d) {
        auto* stop = d->findChild<QCheckBox*>();
        QVERIFY(stop);
        QCOMPARE(stop->text(), ScriptDialogs::stopChoice());
        stop->setChecked(true);
        button(d, QStringLiteral("ОК"))->click();
    });
    dialogs.alert(QStringLiteral("Второе"));

    // Stopped: the page's next dialogs answer at once, as cancelled, with nothing on the screen.
    QVERIFY(!dialogs.confirm(QStringLiteral("Третье")));
    QString answer = QStringLiteral("unchanged");
    QVERIFY(!dialogs.prompt(QStringLiteral("Четвёртое"), QStringLiteral("x"), &answer));
    QCOMPARE(answer, QStringLiteral("unchanged"));
    QVERIFY(!openDialog());

    // Another page starts again from its first dialog.
    dialogs.pageChanged();
    bool shown = false;
    whenShown([&](QDialog* d) {
        shown = true;
        QVERIFY(!d->findChild<QCheckBox*>());
        button(d, QStringLiteral("ОК"))->click();
    });
    dialogs.alert(QStringLiteral("Новая страница"));
    QVERIFY(shown);
}

void ScriptDialogsTest::answers_data()
{
    QTest::addColumn<bool>("prompt");
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("confirm, OK") << false << "ОК" << true;
    QTest::newRow("confirm, cancel") << false << "Отмена" << false;
    QTest::newRow("prompt, OK") << true << "ОК" << true;
    QTest::newRow("prompt, cancel") << true << "Отмена" << false;
}

void ScriptDialogsTest::answers()
{
    QFETCH(bool, prompt);
    QFETCH(QString, press);
    QFETCH(bool, accepted);
    QWidget owner;
    owner.show();
    ScriptDialogs dialogs(owner);
    whenShown([&](QDialog* d) {
        if (auto* field = d->findChild<QLineEdit*>()) {
            QCOMPARE(field->text(), QStringLiteral("Анна"));
            field->setText(QStringLiteral("Алёна"));
        }
        button(d, press)->click();
    });
    if (!prompt) {
        QCOMPARE(dialogs.confirm(QStringLiteral("Уйти со страницы?")), accepted);
        return;
    }
    QString answer;
    QCOMPARE(dialogs.prompt(QStringLiteral("Как вас зовут?"), QStringLiteral("Анна"), &answer), accepted);
    QCOMPARE(answer, accepted ? QStringLiteral("Алёна") : QString());
}

// The book closing while a page waits for an answer: the dialog goes, and the page's later ones
// show nothing.
void ScriptDialogsTest::closingTheOwnerEndsTheDialog()
{
    QWidget owner;
    owner.show();
    ScriptDialogs dialogs(owner);
    whenShown([&owner](QDialog*) { owner.close(); });
    dialogs.alert(QStringLiteral("Жду ответа"));
    QVERIFY(!openDialog());
    QVERIFY(!dialogs.confirm(QStringLiteral("Ещё")));
}

QTEST_MAIN(ScriptDialogsTest)
#include "ScriptDialogsTest.moc"
