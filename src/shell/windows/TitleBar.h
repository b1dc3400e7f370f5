#pragma once

#include "shell/windows/ChromeBar.h"

class QLabel;

namespace kvq {

// The green bar over the page: the book's title, the buttons that minimise and close the book, and
// the strip that folds the bar.
class TitleBar : public ChromeBar {
    Q_OBJECT
public:
    explicit TitleBar(QWidget* parent);

    void showTitle(const QString& title);
    // The title turns yellow while held.
    void holdTitle(bool held);
    // Places the controls that stand by the window's right edge or run across it.
    void placeForWidth(int windowWidth);

    QList<QWidget*> keyboardControls() const override;
    void applyLook(const PanelToggles::Look& look) override;

signals:
    void minimiseClicked();
    void closeClicked();
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QToolButton* m_minimiseButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QToolButton* m_toggle = nullptr;
};

} // namespace kvq
