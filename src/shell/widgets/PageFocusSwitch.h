#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace kvq {

// F6 for a window that shows a page among its controls: from the page, the keyboard goes to the
// control of the window that had it last (at first, the one given), and from any control back to
// the page.
class PageFocusSwitch : public QObject {
    Q_OBJECT
public:
    PageFocusSwitch(QWidget& page, QWidget& firstControl, QObject* parent = nullptr);

    void switchFocus();

private:
    void focusChanged(QWidget* now);
    bool inPage(const QWidget* widget) const;
    bool takesKeyboard(const QWidget* control) const;
    QWidget* controlToFocus() const;

    QPointer<QWidget> m_page;
    QPointer<QWidget> m_firstControl;
    QPointer<QWidget> m_lastControl;
};

} // namespace kvq
