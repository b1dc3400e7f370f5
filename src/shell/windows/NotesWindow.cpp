#include "shell/windows/NotesWindow.h"

#include "core/platform/ErrorReporter.h"
#include "shell/platform/PlainTextPrinter.h"
#include "shell/widgets/ControlBuilders.h"
#include "core/notes/NotesFile.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QToolButton>

namespace kvq {

NotesWindow::NotesWindow(const Dependencies& deps, QWidget* parent)
    : ToolWindow({QStringLiteral("memoForm"), QColor(240, 255, 196), QSize(553, 358), true, std::nullopt},
                 parent),
      m_deps(deps)
{
    using namespace controls;
    QWidget* area = client();
    toppanel = panel(area, QStringLiteral("toppanel"), Green, {0, 0, 553, 35});
    proektname = label(toppanel, QStringLiteral("proektname"), QStringLiteral("Заметки"), {16, 5},
                       face(QStringLiteral("Tahoma"), 17, true), Qt::white);
    printbut = pictureButton(toppanel, QStringLiteral("printbut"), QStringLiteral(":/pictures/printer.svg"),
                             {26, 26}, {483, 3, 30, 30}, QStringLiteral("Распечатать заметки"));
    closebut = pictureButton(toppanel, QStringLiteral("closebut"), QStringLiteral(":/pictures/close.svg"),
                             {20, 20}, {520, 3, 30, 30}, QStringLiteral("Закрыть Заметки"));
    Panel1 = panel(area, QStringLiteral("Panel1"), Qt::white, {0, 35, 553, 358 - 35});

    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(Panel1->rect());
    Memo1->setFont(face(QStringLiteral("Tahoma"), 15));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    for (QWidget* surface : {toppanel, static_cast<QWidget*>(proektname), Panel1})
        addMoveSurface(surface);
    connect(printbut, &QToolButton::clicked, this, &NotesWindow::printbutClick);
    connect(closebut, &QToolButton::clicked, this, &NotesWindow::closebutClick);
}

void NotesWindow::settleNotes(ReaderState& readerState, const QString& editionId, const QString& defaultPath)
{
    const NotesFile::Settled settled = NotesFile::settle(readerState, editionId, defaultPath);
    NotesPath = settled.path;
    setLines(settled.lines);
}

QStringList NotesWindow::lines() const
{
    return NotesFile::linesOf(Memo1->toPlainText());
}

void NotesWindow::setLines(const QStringList& lines)
{
    Memo1->setPlainText(NotesFile::textOf(lines));
}

void NotesWindow::addLine(const QString& text)
{
    QStringList added = NotesFile::linesOf(text);
    if (added.isEmpty())
        added.append(QString());
    setLines(lines() + added);
    Memo1->moveCursor(QTextCursor::End);
}

void NotesWindow::closebutClick()
{
    if (guarded(m_deps.errors, [this] { NotesFile::save(NotesPath, lines()); }))
        close();
}

void NotesWindow::printbutClick()
{
    PrintLines(lines());
}

void NotesWindow::PrintLines(const QStringList& lines)
{
    if (!m_deps.printer.print(lines, QStringLiteral("Заметки")))
        QMessageBox::critical(this, QApplication::applicationDisplayName(),
                              QStringLiteral("Ошибка в печати"));
}

} // namespace kvq
