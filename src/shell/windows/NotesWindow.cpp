/*
 * Shows the reader's notes in a plain text box and keeps them in step with the notes file and with
 * a recovery copy of unsaved lines. settleNotes loads the path and the saved lines and looks for a
 * copy an earlier run left; showEvent then offers that copy once. Typing starts a single-shot
 * timer that writes a copy of any lines that differ from the file's. A save, an answered leave or
 * lines typed back to the file's discard the copy. m_savedLines is what every step compares the
 * box against, so it changes only after a save succeeds.
 */
#include "shell/windows/NotesWindow.h"

#include "core/notes/NotesFile.h"
#include "core/notes/NotesRecovery.h"
#include "core/platform/Error.h"
#include "core/platform/ErrorReporter.h"
#include "core/platform/LogCategories.h"
#include "shell/platform/PlainTextPrinter.h"
#include "shell/widgets/ControlBuilders.h"
#include "shell/widgets/GuardedCommands.h"
#include "shell/widgets/MessageBox.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace kvq {

NotesWindow::NotesWindow(const Dependencies& deps, QWidget* parent)
    : ToolWindow({QStringLiteral("memoForm"), QColor(240, 255, 196), QSize(553, 358), true, std::nullopt},
                 deps.errors, parent),
      m_deps(deps)
{
    using namespace controls;
    QWidget* area = client();
    // The strip is 35 pixels high, so the text panel below it starts at y 35 and is 358 - 35 = 323
    // pixels high, filling the rest of the 553 by 358 window.
    m_titleStrip = panel(area, QStringLiteral("toppanel"), Green, {0, 0, 553, 35});
    m_titleLabel = label(m_titleStrip, QStringLiteral("proektname"), QStringLiteral("Заметки"), {16, 5},
                         face(QStringLiteral("Tahoma"), 17, true), Qt::white);
    m_printButton =
        pictureButton(m_titleStrip, QStringLiteral("printbut"), QStringLiteral(":/pictures/printer.svg"),
                      {26, 26}, {483, 3, 30, 30}, QStringLiteral("Распечатать заметки"));
    m_closeButton =
        pictureButton(m_titleStrip, QStringLiteral("closebut"), QStringLiteral(":/pictures/close.svg"),
                      {20, 20}, {520, 3, 30, 30}, QStringLiteral("Закрыть Заметки"));
    m_textPanel = panel(area, QStringLiteral("Panel1"), Qt::white, {0, 35, 553, 358 - 35});

    m_text = new QPlainTextEdit(m_textPanel);
    m_text->setObjectName(QStringLiteral("Memo1"));
    // The text box covers the whole text panel, so it is the panel's only visible content.
    m_text->setGeometry(m_textPanel->rect());
    m_text->setFont(face(QStringLiteral("Tahoma"), 15));
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves the text for the buttons, as it does in every box of the shell's windows.
    m_text->setTabChangesFocus(true);

    // Its caption is the program's own; a screen reader calls the window by its title.
    setAccessibleName(m_titleLabel->text());
    m_text->setAccessibleName(QStringLiteral("Текст заметок"));
    m_printButton->setAccessibleName(QStringLiteral("Распечатать"));
    m_closeButton->setAccessibleName(QStringLiteral("Сохранить и закрыть"));
    controls::setTabChain({m_text, m_printButton, m_closeButton});
    setFirstFocus(m_text);

    // Dragging the title strip, its caption or the text panel moves the window.
    for (QWidget* surface : {m_titleStrip, static_cast<QWidget*>(m_titleLabel), m_textPanel})
        addMoveSurface(surface);
    // connectCommand sends a failure in either command to the error reporter.
    connectCommand(m_deps.errors, m_printButton, &QToolButton::clicked, this, &NotesWindow::printNotes);
    connectCommand(m_deps.errors, m_closeButton, &QToolButton::clicked, this, &NotesWindow::saveAndClose);

    m_recoveryCopy.setSingleShot(true);
    m_recoveryCopy.setInterval(RecoveryCopyDelayMs);
    connect(&m_recoveryCopy, &QTimer::timeout, this, &NotesWindow::keepRecoveryCopy);
    connect(m_text, &QPlainTextEdit::textChanged, this, &NotesWindow::textEdited);
}

void NotesWindow::settleNotes(StoredChoices& storedChoices, const QString& editionId,
                              const QString& defaultPath)
{
    // settle may throw, and the members below are then left as they were, with the path still
    // empty.
    const NotesFile::Settled settled = NotesFile::settle(storedChoices, editionId, defaultPath);
    m_notesPath = settled.path;
    m_savedLines = settled.lines;
    setLines(settled.lines);
    // Looked for only after m_savedLines is set, because find is given the saved lines.
    m_recovered = NotesRecovery::find(m_notesPath, m_savedLines);
}

void NotesWindow::showEvent(QShowEvent* event)
{
    ToolWindow::showEvent(event);
    if (m_recovered)
        QTimer::singleShot(0, this, guardedCommand(m_deps.errors, this, &NotesWindow::offerRecovered));
}

// Asked once the window stands on the screen, over it. Either answer ends the copy's life: taken
// back, the lines are the window's unsaved lines again, and a new copy follows them.
void NotesWindow::offerRecovered()
{
    // Cleared before anything else, so a second show never asks again. If the window is hidden by
    // then, the stored copy is left as it was.
    const std::optional<QStringList> recovered = std::exchange(m_recovered, std::nullopt);
    if (!recovered || !isVisible())
        return;
    const bool takeBack = MessageBox::ask(this, RecoveredQuestion);
    // Discarded before setLines, whose textChanged restarts the copy timer for the lines taken
    // back.
    NotesRecovery::discard(m_notesPath);
    if (takeBack) {
        setLines(*recovered);
        m_text->moveCursor(QTextCursor::End);
    }
}

// A typed change starts the wait for the next copy; the copy follows the typing by a few seconds.
void NotesWindow::textEdited()
{
    // The timer is not restarted while it runs. With typing from t = 0, the copy is written at t =
    // 3000 ms even if typing goes on, and the next keystroke after that starts a new wait. Without
    // a settled path, no copy is kept.
    if (!m_notesPath.isEmpty() && !m_recoveryCopy.isActive())
        m_recoveryCopy.start();
}

void NotesWindow::keepRecoveryCopy()
{
    const QStringList typed = lines();
    if (typed == m_savedLines) {
        // Typed back to what the file holds; a copy an earlier run left waits to be offered.
        if (!m_recovered)
            NotesRecovery::discard(m_notesPath);
        return;
    }
    try {
        NotesRecovery::keep(m_notesPath, typed);
    } catch (const Error& error) {
        qCWarning(logging::notes).noquote() << "no copy of the unsaved notes:" << error.text();
    }
}

void NotesWindow::keepUnsavedLines()
{
    if (!isVisible() || m_notesPath.isEmpty())
        return;
    // Stopped first so that a pending copy does not fire after the lines are saved.
    m_recoveryCopy.stop();
    const QStringList typed = lines();
    if (typed == m_savedLines)
        return;
    try {
        NotesFile::save(m_notesPath, typed);
        m_savedLines = typed;
        NotesRecovery::discard(m_notesPath);
    } catch (const Error& error) {
        qCWarning(logging::notes).noquote() << "unsaved notes at the end of the run:" << error.text();
        // When the save fails, the lines go to the recovery copy instead, to be offered next time.
        keepRecoveryCopy();
    }
}

// The reader chose: the lines are saved, or left. No copy of them is offered again.
void NotesWindow::forgetUnsaved()
{
    m_recoveryCopy.stop();
    if (!m_notesPath.isEmpty())
        NotesRecovery::discard(m_notesPath);
}

QStringList NotesWindow::lines() const
{
    return NotesFile::linesOf(m_text->toPlainText());
}

void NotesWindow::setLines(const QStringList& lines)
{
    m_text->setPlainText(NotesFile::textOf(lines));
}

void NotesWindow::addLine(const QString& text)
{
    // For example, with notes ["a"], addLine("") gives ["a", ""], and addLine("b\nc") gives ["a",
    // "b", "c"].
    QStringList added = NotesFile::linesOf(text);
    if (added.isEmpty())
        added.append(QString());
    setLines(lines() + added);
    m_text->moveCursor(QTextCursor::End);
}

void NotesWindow::saveAndClose()
{
    const QStringList saving = lines();
    try {
        // m_savedLines changes only after this returns, so a failed save leaves the lines
        // differing and leaveUnsaved asks before closing.
        NotesFile::save(m_notesPath, saving);
    } catch (const Error& error) {
        m_deps.errors.report(error.text());
        leaveUnsaved();
        return;
    }
    m_savedLines = saving;
    forgetUnsaved();
    close();
}

void NotesWindow::leaveUnsaved()
{
    // When the box matches the file, it closes without asking; a "no" answer keeps the window open
    // with its lines and its copy.
    if (lines() != m_savedLines && !MessageBox::ask(this, LeaveUnsavedQuestion))
        return;
    forgetUnsaved();
    close();
}

void NotesWindow::leave()
{
    leaveUnsaved();
}

void NotesWindow::printNotes()
{
    printLines(lines());
}

void NotesWindow::printLines(const QStringList& lines)
{
    if (!m_deps.printer.print(lines, QStringLiteral("Заметки")))
        MessageBox::tell(this, QStringLiteral("Ошибка в печати"), QMessageBox::Critical);
}

} // namespace kvq
