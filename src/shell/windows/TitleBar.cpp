/*
 * Lays out the title label, the minimise and close buttons and the fold toggle on a green
 * ChromeBar. It re-emits the two buttons' clicks and a mouse double-click as its own signals.
 * placeForWidth pins the buttons to the right edge and stretches the toggle across the width.
 * applyLook swaps the toggle's caption, height position and accessible name, and shows or hides
 * the three title controls together.
 */
#include "shell/windows/TitleBar.h"

#include "shell/widgets/ControlBuilders.h"

#include <QToolButton>

namespace kvq {

using controls::face;

TitleBar::TitleBar(QWidget* parent)
    : ChromeBar(parent, QStringLiteral("toppanel"), controls::Green, QStringLiteral("Верхняя панель"))
{
    // Fixed text until the first showTitle call.
    m_title = controls::label<QLabel>(this, QStringLiteral("proektname"), QStringLiteral("Kavquill Book"),
                                      {8, 8}, face(QStringLiteral("Tahoma"), 15, true), Qt::white);
    m_minimiseButton =
        controls::pictureButton(this, QStringLiteral("minbut"), QStringLiteral(":/pictures/minimise.svg"),
                                {20, 20}, {832, 3, 30, 30}, QStringLiteral("Свернуть"));
    m_closeButton =
        controls::pictureButton(this, QStringLiteral("closebut"), QStringLiteral(":/pictures/close.svg"),
                                {20, 20}, {872, 3, 30, 30}, QStringLiteral("Выйти из Kavquill"));
    // Starts with the Hide caption, sitting below the buttons at y 32.
    m_toggle = controls::textButton(this, QStringLiteral("topbut"), PanelToggles::Hide, {0, 32, 273, 15},
                                    face(QStringLiteral("Verdana"), 9), QColor(252, 255, 242));
    m_minimiseButton->setAccessibleName(QStringLiteral("Свернуть"));
    m_closeButton->setAccessibleName(QStringLiteral("Закрыть книгу"));
    m_toggle->setAccessibleName(PanelToggles::Look().topToggleName);

    connect(m_minimiseButton, &QToolButton::clicked, this, &TitleBar::minimiseClicked);
    connect(m_closeButton, &QToolButton::clicked, this, &TitleBar::closeClicked);
    setToggle(m_toggle);
}

void TitleBar::showTitle(const QString& title)
{
    m_title->setText(title);
    // Resizes the label to the new text, so a title longer than the first one is not cut off.
    m_title->adjustSize();
}

void TitleBar::holdTitle(bool held)
{
    controls::setTextColour(m_title, held ? Qt::yellow : Qt::white);
}

void TitleBar::placeForWidth(int windowWidth)
{
    // Only the width changes; the toggle keeps its own y and height, which applyLook may have
    // moved.
    m_toggle->setGeometry(0, m_toggle->y(), windowWidth, m_toggle->height());
    m_closeButton->move(windowWidth - 40, m_closeButton->y());
    // Placed against the close button's new x, so the close button has to be moved first. For a
    // width of 1280 the close button goes to x 1240 and minimise to x 1205.
    m_minimiseButton->move(m_closeButton->x() - 35, m_minimiseButton->y());
}

QList<QWidget*> TitleBar::keyboardControls() const
{
    return {m_minimiseButton, m_closeButton, m_toggle};
}

void TitleBar::applyLook(const PanelToggles::Look& look)
{
    m_toggle->setText(look.topCaption);
    m_toggle->move(m_toggle->x(), look.topToggleTop);
    m_toggle->setAccessibleName(look.topToggleName);
    // The toggle is not in this list, so it stays visible whatever the look.
    for (QWidget* w : std::initializer_list<QWidget*>{m_title, m_minimiseButton, m_closeButton})
        w->setVisible(look.titleControlsVisible);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* /*event*/)
{
    // The event's position is dropped; listeners learn only that a double-click happened.
    emit doubleClicked();
}

} // namespace kvq
