#pragma once

#include <QString>

class QWidget;

namespace kvq {

// Asks the reader a yes-or-no question in a modal message box over `parent`, with the buttons "Да"
// and "Нет". "Нет" is the default, and Escape answers it, so that no key pressed in haste loses
// anything. Returns whether the answer was yes.
bool askYesNo(QWidget* parent, const QString& question);

} // namespace kvq
