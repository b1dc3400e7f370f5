/*
 * Builds the reader-name dialog: a green panel holding a white top strip with a close cross, a
 * caption, an edit field and a save button, all drawn at fixed coordinates. Each show refills the
 * field from the reading state. Both buttons are wired through connectCommand with the error
 * reporter, so their commands run under it. Saving goes in a fixed order: the stored choice, then
 * the reading state, then the shell restart, then close.
 */
#include "shell/windows/ReaderNameDialog.h"

#include "core/platform/ErrorReporter.h"
#include "core/state/ReadingState.h"
#include "core/state/StoredChoices.h"
#include "shell/widgets/ControlBuilders.h"
#include "shell/widgets/GuardedCommands.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace kvq {

ReaderNameDialog::ReaderNameDialog(const Dependencies& deps, QWidget* parent)
    : ToolWindow({QStringLiteral("Имя"), QColor(0, 0, 0), QSize(324, 175), true, QPoint(553, 516)},
                 deps.errors, parent),
      m_deps(deps)
{
    using namespace controls;
    m_panel = panel(client(), QStringLiteral("Panel1"), Green, client()->rect(), true);
    // Inset by one pixel on the left, top and right: 324 - 2 leaves a 322-wide strip inside the
    // 324-wide client.
    m_topStrip = panel(m_panel, QStringLiteral("Panel2"), Qt::white, {1, 1, 324 - 2, 40}, true);
    m_closeButton = pictureButton(m_topStrip, QStringLiteral("SpeedButton1"),
                                  QStringLiteral(":/pictures/redcross.svg"), {25, 25}, {286, 2, 33, 33});
    m_nameCaption = label(m_panel, QStringLiteral("Label1"), QStringLiteral("Ваше имя:"), {16, 64},
                          face(QStringLiteral("Tahoma"), 15, true), Qt::white);

    // The placeholder text is overwritten by showEvent before the reader ever sees it.
    m_nameEdit = new QLineEdit(QStringLiteral("Edit1"), m_panel);
    m_nameEdit->setObjectName(QStringLiteral("Edit1"));
    m_nameEdit->setGeometry(16, 88, 273, 26);
    m_nameEdit->setFont(face(QStringLiteral("Tahoma"), 15));
    m_nameEdit->setFrame(false);

    m_saveButton = textButton(m_panel, QStringLiteral("SpeedButton2"), QStringLiteral("сохранить"),
                              {246, 144, 73, 22}, face(QStringLiteral("Tahoma"), 11), Qt::white);

    // Both the panel and the strip are passed, so either surface serves, not only the strip.
    addMoveSurface(m_panel);
    addMoveSurface(m_topStrip);
    connectCommand(m_deps.errors, m_closeButton, &QToolButton::clicked, this, &QWidget::close);
    connectCommand(m_deps.errors, m_saveButton, &QToolButton::clicked, this, &ReaderNameDialog::saveName);

    // A screen reader announces the dialog by its caption, with what it asks for.
    setAccessibleDescription(m_nameCaption->text());
    m_nameCaption->setBuddy(m_nameEdit);
    m_nameEdit->setAccessibleName(QStringLiteral("Ваше имя"));
    m_saveButton->setAccessibleName(QStringLiteral("Сохранить имя"));
    m_closeButton->setAccessibleName(QStringLiteral("Закрыть без сохранения"));
    // Tab goes from the edit field to save and then to the cross.
    controls::setTabChain({m_nameEdit, m_saveButton, m_closeButton});
    // Focus starts in the field, so the reader can type straight away.
    setFirstFocus(m_nameEdit);
}

void ReaderNameDialog::showEvent(QShowEvent* event)
{
    ToolWindow::showEvent(event); // the fade starts first
    // Refilled on every show: a name typed and then dropped with the cross is gone the next time,
    // replaced by the name held in the reading state.
    m_nameEdit->setText(m_deps.reading.readerName());
}

void ReaderNameDialog::saveName()
{
    // A name that cannot be stored raises before anything else changes: no restart, the dialog
    // stays open.
    const QString typed = m_nameEdit->text();
    // Storing comes first so that a failed store leaves the reading state and the running shell
    // untouched.
    m_deps.storedChoices.saveReaderName(typed);
    m_deps.reading.setReaderName(typed);
    // The restart comes after the reading state has the new name, so the new run can pick it up.
    m_deps.restartShell();
    close();
}

} // namespace kvq
