/*
 * Author information side window, set up entirely through its base.
 */
#include "tools/TForm3.h"

namespace kvq {

TForm3::TForm3(QWidget* parent)
    : ToolWindow({QStringLiteral("Информация об авторе"), QColor(145, 196, 0), QSize(592, 280), true, std::nullopt}, parent)
{
}

} // namespace kvq
