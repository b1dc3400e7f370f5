#include "shell/windows/NotesWindow.h"

#include "core/notes/NotesFile.h"
#include "core/platform/Error.h"
#include "core/platform/ErrorReporter.h"
#include "shell/platform/PlainTextPrinter.h"
#include "shell/widgets/ControlBuilders.h"
#include "shell/widgets/GuardedCommands.h"
#include "shell/widgets/MessageBox.h"

#include <QFrame>
#include <QKeyEvent>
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

    for (QWidget* surface : {m_titleStrip, static_cast<QWidget*>(m_titleLabel), m_textPanel})
        addMoveSurface(surface);
    connectCommand(m_deps.errors, m_printButton, &QToolButton::clicked, this, &NotesWindow::printNotes);
    connectCommand(m_deps.errors, m_closeButton, &QToolButton::clicked, this, &NotesWindow::saveAndClose);
}

void NotesWindow::settleNotes(ReaderState& readerState, const QString& editionId, const QString& defaultPath)
{
    const NotesFile::Settled settled = NotesFile::settle(readerState, editionId, defaultPath);
    m_notesPath = settled.path;
    m_savedLines = settled.lines;
    setLines(settled.lines);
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
        NotesFile::save(m_notesPath, saving);
    } catch (const Error& error) {
        m_deps.errors.report(error.text());
        leaveUnsaved();
        return;
    }
    m_savedLines = saving;
    close();
}

void NotesWindow::leaveUnsaved()
{
    if (lines() != m_savedLines && !MessageBox::ask(this, LeaveUnsavedQuestion))
        return;
    close();
}

void NotesWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape reaches the window when the control that has the focus leaves it alone, as the text
    // box does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        guarded(m_deps.errors, [this] { leaveUnsaved(); });
        return;
    }
    ToolWindow::keyPressEvent(event);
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
