/*
 * Greeting side window; its fourth base setting is false, unlike the others.
 */
#include "tools/Tmultform.h"

namespace kvq {

Tmultform::Tmultform(QWidget* parent)
    : ToolWindow({QStringLiteral("Мультимедийное приветствие"), QColor(222, 233, 248), QSize(423, 245), false, std::nullopt}, parent)
{
}

} // namespace kvq
