#pragma once

#include "shell/windows/ChromeBar.h"

class QLabel;

namespace kvq {

struct EditionSettings;
class HoverLabel;

// The white bar left of the page: the reader's name, the buttons of the book's features, and the
// strip that folds the bar.
class LeftBar : public ChromeBar {
    Q_OBJECT
public:
    explicit LeftBar(QWidget* parent);

    void showReaderName(const QString& name);
    void showBrowserHint(const QString& hint);
    // The name labels from `captionTop` down, and under them the feature buttons of the features the
    // edition offers; the buttons of those it lacks are parked out of sight, disabled.
    void layOut(int captionTop, const EditionSettings& settings);
    // The strip runs down the bar as high as the bar stands now; a bar that grows later leaves it so.
    void stretchToggle();
    // Where F6 puts the keyboard when no control of the window had it yet.
    QWidget& firstFeature() const;

    QList<QWidget*> keyboardControls() const override;
    void applyLook(const PanelToggles::Look& look) override;

signals:
    void readerNameClicked();
    void authorClicked();
    void greetingClicked();
    void notesClicked();
    void wordClicked();
    void excelClicked();
    void webClicked();

private:
    QToolButton* m_toggle = nullptr;
    QLabel* m_nameCaption = nullptr;
    HoverLabel* m_readerName = nullptr;
    QToolButton* m_authorButton = nullptr;
    QToolButton* m_greetingButton = nullptr;
    QToolButton* m_notesButton = nullptr;
    QToolButton* m_wordButton = nullptr;
    QToolButton* m_excelButton = nullptr;
    QToolButton* m_webButton = nullptr;
};

} // namespace kvq
