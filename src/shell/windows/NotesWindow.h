#pragma once

#include "shell/widgets/ToolWindow.h"

#include <QStringList>
#include <QTimer>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace kvq {

class ErrorReporter;
class StoredChoices;
namespace platform {
class PlainTextPrinter;
}

// The notes window: the reader's notes of this edition in a text box, saved to the notes file when
// the window is closed by its own button, printed on the default printer on demand.
//
// The window can always be left. Escape closes it without saving; the close button closes it once
// the notes are saved, and when the save fails it reports why and offers to close without saving.
// Either way, leaving with lines the notes file does not hold asks first ("Закрыть заметки без
// сохранения?"); on no the window stays open with its lines. Closed without saving, the lines stay
// in the window for the rest of the run.
class NotesWindow : public ToolWindow {
    Q_OBJECT
public:
    struct Dependencies {
        ErrorReporter& errors;
        const platform::PlainTextPrinter& printer;
    };
    explicit NotesWindow(const Dependencies& deps, QWidget* parent = nullptr);

    // The notes step of the main window's show phase: where the notes are kept and what they say.
    // Raises kvq::Error when the notes file cannot be read or made.
    void settleNotes(StoredChoices& storedChoices, const QString& editionId, const QString& defaultPath);

    const QString& notesPath() const { return m_notesPath; }
    QStringList lines() const;
    // Puts the text after the last line of the notes, as a line of its own; an empty text gives an
    // empty line, a text with line breaks several lines.
    void addLine(const QString& text);

    // Prints the lines on the default printer; a printing failure is reported here and changes nothing.
    void printLines(const QStringList& lines);

    // The book is ending without its reader (a signal, the end of the desktop session). Lines typed
    // in the open window that the notes file lacks are saved as the close button saves them; when
    // that fails, they stay in the copy of unsaved notes, offered back the next time the notes open.
    void keepUnsavedLines();

    // How long typing may go on before a copy of the unsaved lines is kept.
    static constexpr int RecoveryCopyDelayMs = 3000;
    static inline const QString RecoveredQuestion =
        QStringLiteral("Найдены заметки, которые не были сохранены в прошлый раз. Вернуть их в окно?");

    static inline const QString LeaveUnsavedQuestion = QStringLiteral("Закрыть заметки без сохранения?");

protected:
    void leave() override;
    void showEvent(QShowEvent* event) override;

private:
    // The close button: saves the notes and closes the window. A save that fails is reported, and
    // the window is left as leaveUnsaved() leaves it.
    void saveAndClose();
    // Closes the window without saving, after asking when the notes file lacks some of the lines.
    void leaveUnsaved();
    void printNotes();
    void setLines(const QStringList& lines);
    void textEdited();
    void keepRecoveryCopy();
    void offerRecovered();
    void forgetUnsaved();

    Dependencies m_deps;
    QString m_notesPath;
    // The lines as the notes file holds them: as read, or as last saved.
    QStringList m_savedLines;
    // Lines an earlier run left unsaved, to be offered when the window next shows.
    std::optional<QStringList> m_recovered;
    QTimer m_recoveryCopy;

    QWidget* m_titleStrip = nullptr;
    QLabel* m_titleLabel = nullptr;
    QToolButton* m_printButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QWidget* m_textPanel = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

} // namespace kvq
