#include "shell/widgets/PageFocusSwitch.h"

#include <QApplication>
#include <QWidget>

namespace kvq {

PageFocusSwitch::PageFocusSwitch(QWidget& page, QWidget& firstControl, QObject* parent)
    : QObject(parent), m_page(&page), m_firstControl(&firstControl)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

void PageFocusSwitch::focusChanged(QWidget* now)
{
    if (now && m_page && now->window() == m_page->window() && !inPage(now))
        m_lastControl = now;
}

bool PageFocusSwitch::inPage(const QWidget* widget) const
{
    // The engine draws and takes keys in widgets of its own inside the page's.
    return widget == m_page || m_page->isAncestorOf(widget);
}

bool PageFocusSwitch::takesKeyboard(const QWidget* control) const
{
    return control && control->isVisible() && control->isEnabled() &&
           (control->focusPolicy() & Qt::TabFocus) && control->window() == m_page->window();
}

// The control last used, else the first, else (both hidden with their panel) the next control
// after the page that Tab would reach.
QWidget* PageFocusSwitch::controlToFocus() const
{
    if (takesKeyboard(m_lastControl))
        return m_lastControl;
    if (takesKeyboard(m_firstControl))
        return m_firstControl;
    for (QWidget* w = m_page->nextInFocusChain(); w && w != m_page; w = w->nextInFocusChain()) {
        if (!inPage(w) && takesKeyboard(w))
            return w;
    }
    return nullptr;
}

void PageFocusSwitch::switchFocus()
{
    if (!m_page)
        return;
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || !inPage(focused)) {
        m_page->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (QWidget* control = controlToFocus())
        control->setFocus(Qt::ShortcutFocusReason);
}

} // namespace kvq
