/*
 * Reader-name window with the same base settings as ReaderNameDialog.
 */
#include "tools/TForm4.h"

namespace kvq {

TForm4::TForm4(QWidget* parent)
    : ToolWindow({QStringLiteral("Имя"), QColor(0, 0, 0), QSize(324, 175), true, QPoint(553, 516)}, parent)
{
}

} // namespace kvq
