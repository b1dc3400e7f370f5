/*
 * Shows a modal Да/Нет question captioned with the application's display name, and reports whether
 * Да was clicked.
 */
#include "shell/widgets/Question.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kvq {

bool askYesNo(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question,
                    QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    // Any answer but a click on Да, Escape included, returns false.
    return box.clickedButton() == yes;
}

} // namespace kvq
