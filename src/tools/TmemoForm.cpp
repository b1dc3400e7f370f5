/*
 * Notes side window; all its settings go to the base.
 */
#include "tools/TmemoForm.h"

namespace kvq {

TmemoForm::TmemoForm(QWidget* parent)
    : ToolWindow({QStringLiteral("memoForm"), QColor(240, 255, 196), QSize(553, 358), true, std::nullopt}, parent)
{
}

} // namespace kvq
