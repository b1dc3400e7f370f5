#pragma once

#include "tools/ToolWindow.h"

namespace kvq {

// The reader-name dialog.
class TForm4 : public ToolWindow {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
};

} // namespace kvq
