#include "shell/windows/ReaderNameDialog.h"

#include "core/platform/ErrorReporter.h"
#include "core/state/ReaderState.h"
#include "core/state/ReadingState.h"
#include "shell/widgets/ControlBuilders.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace kvq {

ReaderNameDialog::ReaderNameDialog(const Dependencies& deps, QWidget* parent)
    : ToolWindow({QStringLiteral("Имя"), QColor(0, 0, 0), QSize(324, 175), true, QPoint(553, 516)}, parent),
      m_deps(deps)
{
    using namespace controls;
    Panel1 = panel(client(), QStringLiteral("Panel1"), Green, client()->rect(), true);
    Panel2 = panel(Panel1, QStringLiteral("Panel2"), Qt::white, {1, 1, 324 - 2, 40}, true);
    SpeedButton1 = pictureButton(Panel2, QStringLiteral("SpeedButton1"),
                                 QStringLiteral(":/pictures/redcross.svg"), {25, 25}, {286, 2, 33, 33});
    Label1 = label(Panel1, QStringLiteral("Label1"), QStringLiteral("Ваше имя:"), {16, 64},
                   face(QStringLiteral("Tahoma"), 15, true), Qt::white);

    Edit1 = new QLineEdit(QStringLiteral("Edit1"), Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(16, 88, 273, 26);
    Edit1->setFont(face(QStringLiteral("Tahoma"), 15));
    Edit1->setFrame(false);

    SpeedButton2 = new QToolButton(Panel1);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setAutoRaise(true);
    SpeedButton2->setText(QStringLiteral("сохранить"));
    SpeedButton2->setFont(face(QStringLiteral("Tahoma"), 11));
    setTextColour(SpeedButton2, Qt::white);
    SpeedButton2->setGeometry(246, 144, 73, 22);
    SpeedButton2->setFocusPolicy(Qt::NoFocus);

    addMoveSurface(Panel1);
    addMoveSurface(Panel2);
    connect(SpeedButton1, &QToolButton::clicked, this, &ReaderNameDialog::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &ReaderNameDialog::SpeedButton2Click);
}

void ReaderNameDialog::showEvent(QShowEvent* event)
{
    ToolWindow::showEvent(event); // the fade starts first
    Edit1->setText(m_deps.reading.readerName());
}

void ReaderNameDialog::SpeedButton1Click()
{
    close();
}

void ReaderNameDialog::SpeedButton2Click()
{
    const QString typed = Edit1->text();
    guarded(m_deps.errors, [&] {
        m_deps.readerState.saveReaderName(typed);
        m_deps.reading.setReaderName(typed);
        m_deps.restartShell();
        close();
    });
}

} // namespace kvq
