#include "shell/widgets/MessageBox.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace kvq {

MessageBox::MessageBox(QWidget* owner, const QString& text, Icon icon, StandardButtons buttons)
    : QMessageBox(icon, QApplication::applicationDisplayName(), text, buttons, owner), m_owner(owner)
{
    // A screen reader announces the box by its caption, then the text of its label: the message,
    // once. (A description of the same text would have it read twice.)
    setTextFormat(Qt::PlainText);
}

void MessageBox::tell(QWidget* raiser, const QString& text, Icon icon)
{
    MessageBox box(ownerFor(raiser), text, icon, Ok);
    box.execOnTop();
}

bool MessageBox::ask(QWidget* raiser, const QString& question)
{
    MessageBox box(ownerFor(raiser), question, Question, NoButton);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.execOnTop();
    return box.clickedButton() == yes;
}

void MessageBox::execOnTop()
{
    // Watched only while the box is open: see eventFilter().
    qApp->installEventFilter(this);
    exec();
    qApp->removeEventFilter(this);
}

QWidget* MessageBox::ownerFor(QWidget* raiser)
{
    for (QWidget* window = raiser ? raiser->window() : nullptr; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (window->isVisible())
            return window;
    }
    return nullptr;
}

void MessageBox::showEvent(QShowEvent* event)
{
    QMessageBox::showEvent(event); // the box takes its final size here, after the dialog placed it
    const QRect area = m_owner ? m_owner->frameGeometry() : screen()->availableGeometry();
    QRect place = frameGeometry();
    place.moveCenter(area.center());
    move(place.topLeft());
}

// A window in the middle of its show phase counts as shown, but it comes on the screen only later,
// and the main window comes again when the page view makes it anew for its drawing. Without a
// window manager the window that comes last stands on top: the book would cover the box and wait
// for an answer to a message nobody sees. So whenever the owner comes on the screen while the box
// is open, the box is put back above it, with the keyboard.
bool MessageBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && m_owner && isVisible() && watched == m_owner->windowHandle() &&
        m_owner->windowHandle()->isExposed()) {
        raise();
        activateWindow();
    }
    return QMessageBox::eventFilter(watched, event);
}

} // namespace kvq
