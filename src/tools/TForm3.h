#pragma once

#include "tools/ToolWindow.h"

namespace kvq {

// The author window.
class TForm3 : public ToolWindow {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};

} // namespace kvq
