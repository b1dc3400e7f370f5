#pragma once

#include "shell/windows/ChromeBar.h"

class QLabel;

namespace kvq {

struct AdvertBlock;
class HoverLabel;
class LogoImage;

// The white bar under the page: the edition's advert block, the link under it, the logo, and the
// strip that folds the bar.
class AdvertBar : public ChromeBar {
    Q_OBJECT
public:
    explicit AdvertBar(QWidget* parent);

    void showAdvert(const AdvertBlock& advert);
    // Places the controls that stand by the window's right edge or run across it.
    void placeForWidth(int windowWidth);

    QList<QWidget*> keyboardControls() const override;
    void applyLook(const PanelToggles::Look& look) override;

signals:
    void advertLinkClicked();
    void logoClicked();
    // A mouse button went down on the strip (held) or up again.
    void toggleHeld(bool held);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* m_toggle = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_line1 = nullptr;
    QLabel* m_line2 = nullptr;
    HoverLabel* m_link = nullptr;
    LogoImage* m_logo = nullptr;
};

} // namespace kvq
