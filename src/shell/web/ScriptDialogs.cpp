/*
 * Shows a page's alert, confirm and prompt as non-modal dialogs over the view's window, each
 * waiting in its own event loop so that the engine's call returns only with the reader's answer.
 * All three calls go through show(), which answers as cancelled while a dialog is open, after the
 * reader stopped the page's dialogs, or once the view is gone. pageChanged() resets the per-page
 * count and the stop. A filter on the owner's top-level window rejects the open dialog when that
 * window closes.
 */
#include "shell/web/ScriptDialogs.h"

#include "core/platform/LogCategories.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvq {

ScriptDialogs::ScriptDialogs(QWidget& owner, QObject* parent) : QObject(parent), m_owner(&owner) {}

ScriptDialogs::~ScriptDialogs()
{
    // Rejecting the open dialog finishes it, which quits the waiting loop in show(), so the
    // engine's call gets its answer before this object goes.
    if (m_open)
        m_open->reject();
}

QString ScriptDialogs::caption()
{
    return QStringLiteral("Сообщение страницы");
}

QString ScriptDialogs::stopChoice()
{
    return QStringLiteral("Больше не показывать сообщений этой страницы");
}

void ScriptDialogs::pageChanged()
{
    m_shownOnPage = 0;
    m_stopped = false;
}

void ScriptDialogs::alert(const QString& text)
{
    show(Kind::Alert, text, QString());
}

bool ScriptDialogs::confirm(const QString& text)
{
    return show(Kind::Confirm, text, QString()).accepted;
}

bool ScriptDialogs::prompt(const QString& text, const QString& defaultAnswer, QString* answer)
{
    const Answer given = show(Kind::Prompt, text, defaultAnswer);
    if (given.accepted && answer)
        *answer = given.text;
    return given.accepted;
}

ScriptDialogs::Answer ScriptDialogs::show(Kind kind, const QString& text, const QString& defaultAnswer)
{
    // One at a time: the engine waits for each answer, but a page's other frames do not.
    if (m_stopped || m_open || !m_owner) {
        qCDebug(logging::web).noquote() << "a page's dialog answered unseen:" << text.left(80);
        // A default Answer is not accepted and has empty text: confirm and prompt return false,
        // and prompt leaves `answer` untouched.
        return {};
    }
    // Counted before the dialog is built, so the page's first dialog (count 1) has no stop choice
    // and its second (count 2) has one.
    ++m_shownOnPage;
    // The view may have moved to another top-level window since the last dialog; the close filter
    // follows it.
    watchOwnerWindow();

    QDialog dialog(m_ownerWindow);
    dialog.setWindowTitle(caption());
    dialog.setObjectName(QStringLiteral("scriptdialog"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* message = new QLabel(text, &dialog);
    // A page's text, never read as markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message);
    dialog.setAccessibleDescription(text);

    QLineEdit* field = nullptr;
    if (kind == Kind::Prompt) {
        field = new QLineEdit(defaultAnswer, &dialog);
        field->setAccessibleName(text);
        layout->addWidget(field);
    }
    QCheckBox* stop = nullptr;
    if (m_shownOnPage > 1) {
        stop = new QCheckBox(stopChoice(), &dialog);
        layout->addWidget(stop);
    }
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    if (kind != Kind::Alert)
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // Not modal: the engine waits in this loop, the reader may still use (and close) the book.
    m_open = &dialog;
    QEventLoop loop;
    // The loop ends on any finish: a button, the dialog's own close, the destructor, or the owner
    // window closing.
    connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (field)
        field->setFocus();
    loop.exec();
    // Cleared only after the loop, so dialogs asked for meanwhile by other frames are answered
    // unseen.
    m_open = nullptr;

    if (stop && stop->isChecked())
        m_stopped = true;
    Answer answer;
    // A dialog ended by closing the book counts as rejected, so a confirm or prompt reports a
    // cancel.
    answer.accepted = dialog.result() == QDialog::Accepted;
    if (field)
        answer.text = field->text();
    return answer;
}

// Closing the book ends the dialog that waits for an answer: the page is going away.
void ScriptDialogs::watchOwnerWindow()
{
    QWidget* window = m_owner->window();
    if (window == m_ownerWindow)
        return;
    if (m_ownerWindow)
        m_ownerWindow->removeEventFilter(this);
    m_ownerWindow = window;
    m_ownerWindow->installEventFilter(this);
}

bool ScriptDialogs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ownerWindow && event->type() == QEvent::Close && m_open) {
        // Further dialogs of the closing page answer at once instead of opening over a window that
        // is going away.
        m_stopped = true;
        m_open->reject();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kvq
