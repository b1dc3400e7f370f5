#pragma once

#include "shell/widgets/ToolWindow.h"

#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace kvq {

class ErrorReporter;
class ReaderState;
namespace platform {
class PlainTextPrinter;
}

// The notes window: the reader's notes of this edition in a text box, saved to the notes file when
// the window is closed by its own button, printed on the default printer on demand.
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
    void settleNotes(ReaderState& readerState, const QString& editionId, const QString& defaultPath);

    const QString& notesPath() const { return m_notesPath; }
    QStringList lines() const;
    // Puts the text after the last line of the notes, as a line of its own; an empty text gives an
    // empty line, a text with line breaks several lines.
    void addLine(const QString& text);

    // Prints the lines on the default printer; a printing failure is reported here and changes nothing.
    void printLines(const QStringList& lines);

private:
    // The close button: saves the notes and closes the window; a save that fails raises, and the
    // window stays open with its lines.
    void saveAndClose();
    void printNotes();
    void setLines(const QStringList& lines);

    Dependencies m_deps;
    QString m_notesPath;

    QWidget* m_titleStrip = nullptr;
    QLabel* m_titleLabel = nullptr;
    QToolButton* m_printButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QWidget* m_textPanel = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

} // namespace kvq
