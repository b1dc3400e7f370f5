#pragma once

#include "tools/ToolWindow.h"

namespace kvq {

// The multimedia greeting window.
class Tmultform : public ToolWindow {
    Q_OBJECT
public:
    explicit Tmultform(QWidget* parent = nullptr);
};

} // namespace kvq
