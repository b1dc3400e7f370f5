#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace kvq {

// A message to the reader: a modal box with one OK button and the application's name as its
// caption. Its text is shown exactly as it is, never read as markup: it may hold the reader's name,
// a page name or a path. The box stands above the window it belongs to, centred on it, or in the
// middle of the screen while nothing of the book is on it yet.
class MessageBox : public QMessageBox {
    Q_OBJECT
public:
    // Shows the message and returns when the reader has closed it.
    static void tell(QWidget* raiser, const QString& text, Icon icon = Information);

    // Asks a yes-or-no question with the buttons "Да" and "Нет". "Нет" is the default, and Escape
    // answers it, so that no key pressed in haste loses anything. Returns whether the answer was yes.
    static bool ask(QWidget* raiser, const QString& question);

    // The window a message or dialog raised from `raiser` belongs to: the nearest window, from
    // `raiser`'s own up through the windows it belongs to, that is shown (or being shown). Null
    // while none is.
    static QWidget* ownerFor(QWidget* raiser);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MessageBox(QWidget* owner, const QString& text, Icon icon, StandardButtons buttons);
    void execOnTop();

    QWidget* m_owner;
};

} // namespace kvq
