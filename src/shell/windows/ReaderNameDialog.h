#pragma once

#include "shell/widgets/ToolWindow.h"

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kvq {

class ErrorReporter;
class StoredChoices;
class ReadingState;

// The reader-name dialog. Saving stores the name as typed and starts the book afresh, so that the
// new run puts the name everywhere; the cross closes it and changes nothing.
class ReaderNameDialog : public ToolWindow {
    Q_OBJECT
public:
    struct Dependencies {
        StoredChoices& storedChoices;
        ReadingState& reading;
        ErrorReporter& errors;
        // Starts the book again and ends this run without its close phase.
        std::function<void()> restartShell;
    };
    explicit ReaderNameDialog(const Dependencies& deps, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void saveName();

    Dependencies m_deps;

    QWidget* m_panel = nullptr;
    QWidget* m_topStrip = nullptr;
    QToolButton* m_closeButton = nullptr;
    QLabel* m_nameCaption = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QToolButton* m_saveButton = nullptr;
};

} // namespace kvq
