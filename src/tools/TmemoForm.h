#pragma once

#include "tools/ToolWindow.h"

namespace kvq {

// The notes window.
class TmemoForm : public ToolWindow {
    Q_OBJECT
public:
    explicit TmemoForm(QWidget* parent = nullptr);
};

} // namespace kvq
