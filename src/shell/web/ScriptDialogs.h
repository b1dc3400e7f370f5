#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

namespace kvq {

// A page's script dialogs (alert, confirm, prompt), as the book's own windows and in Russian.
//
// A page may show one after another without end. From the second dialog of the same page on, each
// offers to stop the page's dialogs; once the reader does, the page's further dialogs answer at once
// as if cancelled, until another page is shown. None holds the book: the dialogs are not modal, so
// the book's own buttons (its close button above all) keep working while one is open, and closing
// the book closes it.
class ScriptDialogs : public QObject {
    Q_OBJECT
public:
    // `owner` is the view: the dialogs stand above its window.
    explicit ScriptDialogs(QWidget& owner, QObject* parent = nullptr);
    ~ScriptDialogs() override;

    // Another page is shown: its dialogs are counted from the first again.
    void pageChanged();

    void alert(const QString& text);
    bool confirm(const QString& text);
    // Whether the reader answered; their answer in `answer`.
    bool prompt(const QString& text, const QString& defaultAnswer, QString* answer);

    // The caption every dialog has, and the choice that stops a page's dialogs.
    static QString caption();
    static QString stopChoice();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind { Alert, Confirm, Prompt };
    struct Answer {
        bool accepted = false;
        QString text;
    };
    Answer show(Kind kind, const QString& text, const QString& defaultAnswer);
    void watchOwnerWindow();

    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_ownerWindow;
    QPointer<QDialog> m_open;
    int m_shownOnPage = 0;
    bool m_stopped = false;
};

} // namespace kvq
