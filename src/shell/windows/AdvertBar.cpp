/*
 * Builds the white bar under the page: a folding strip across its top, four advert lines at the
 * left and a clickable logo at the right. The text arrives later through showAdvert(), the
 * window's width through placeForWidth(), and the folded or open wording through applyLook().
 * Clicks on the link and the logo are passed on as signals. Presses and releases on the strip are
 * reported through toggleHeld().
 */
#include "shell/windows/AdvertBar.h"

#include "core/settings/EditionSettings.h"
#include "shell/widgets/ControlBuilders.h"
#include "shell/widgets/HoverLabel.h"
#include "shell/widgets/LogoImage.h"

#include <QEvent>
#include <QFile>
#include <QToolButton>

namespace kvq {

namespace {
const QColor Grey(128, 128, 128);
} // namespace

using controls::face;
using controls::label;

AdvertBar::AdvertBar(QWidget* parent)
    : ChromeBar(parent, QStringLiteral("nizpanel"), Qt::white, QStringLiteral("Нижняя панель"))
{
    const QString tahoma = QStringLiteral("Tahoma");
    const QColor windowText = palette().color(QPalette::Active, QPalette::Text);
    // The strip starts 3 pixels above the bar and is 15 high; the width given here lasts only
    // until placeForWidth() stretches it.
    m_toggle = controls::textButton(this, QStringLiteral("nizbut"), PanelToggles::Hide, {0, -3, 953, 15},
                                    face(QStringLiteral("Verdana"), 9), QColor(202, 202, 202));
    m_heading = label<QLabel>(this, QStringLiteral("rebr1"), QStringLiteral("rebr1"), {16, 24},
                              face(tahoma, 13, true), Qt::black);
    m_line1 = label<QLabel>(this, QStringLiteral("rebr2"), QStringLiteral("rebr2"), {16, 40},
                            face(tahoma, 13), windowText);
    m_line2 = label<QLabel>(this, QStringLiteral("rebr3"), QStringLiteral("rebr3"), {16, 56},
                            face(tahoma, 13), windowText);
    m_link = label<HoverLabel>(this, QStringLiteral("rebr4"), QStringLiteral("rebr4"), {16, 74},
                               face(tahoma, 13), Grey);
    m_link->setColours(Grey, controls::Green);
    m_logo = new LogoImage(this);
    m_logo->setObjectName(QStringLiteral("logoimage"));
    m_logo->setGeometry(848, 32, 97, 57);
    controls::setHint(m_logo, QStringLiteral("На сайт Kavquill"));
    // If the resource cannot be opened, the logo is left without a picture and no error is raised.
    if (QFile logo(QStringLiteral(":/pictures/logo.jpg")); logo.open(QIODevice::ReadOnly))
        m_logo->setJpeg(logo.readAll());
    m_logo->setAccessibleName(QStringLiteral("Сайт Kavquill"));
    // The strip's accessible name follows the default look until applyLook() replaces it along
    // with the caption.
    m_toggle->setAccessibleName(PanelToggles::Look().bottomToggleName);

    setToggle(m_toggle);
    connect(m_link, &HoverLabel::clicked, this, &AdvertBar::advertLinkClicked);
    connect(m_logo, &LogoImage::clicked, this, &AdvertBar::logoClicked);
    // The bar watches the strip's own mouse events to learn of presses and releases, which its
    // clicked() signal alone does not report.
    m_toggle->installEventFilter(this);
}

void AdvertBar::showAdvert(const AdvertBlock& advert)
{
    const std::pair<QLabel*, QString> lines[] = {{m_heading, advert.heading},
                                                 {m_line1, advert.line1},
                                                 {m_line2, advert.line2},
                                                 {m_link, advert.linkText}};
    for (const auto& [control, text] : lines) {
        control->setText(text);
        // Each control is resized to its new text, so a shorter line does not keep the width of an
        // earlier, longer one.
        control->adjustSize();
    }
}

void AdvertBar::placeForWidth(int windowWidth)
{
    m_toggle->setGeometry(0, m_toggle->y(), windowWidth, m_toggle->height());
    // The logo keeps its height and sits 3 pixels from the right edge: in a 1000-pixel window it
    // goes to x = 1000 - 97 - 3 = 900.
    m_logo->move(windowWidth - m_logo->width() - 3, m_logo->y());
}

QList<QWidget*> AdvertBar::keyboardControls() const
{
    // Tab goes from the strip to the link and then to the logo; the plain advert lines are
    // skipped.
    return {m_toggle, m_link, m_logo};
}

void AdvertBar::applyLook(const PanelToggles::Look& look)
{
    m_toggle->setText(look.bottomCaption);
    m_toggle->setAccessibleName(look.bottomToggleName);
}

bool AdvertBar::eventFilter(QObject* watched, QEvent* event)
{
    // A press with any mouse button counts as held, not only the left one.
    if (watched == m_toggle && event->type() == QEvent::MouseButtonPress)
        emit toggleHeld(true);
    if (watched == m_toggle && event->type() == QEvent::MouseButtonRelease)
        emit toggleHeld(false);
    // The event is passed on rather than consumed, so the strip still receives its press and
    // release and can give its click.
    return ChromeBar::eventFilter(watched, event);
}

} // namespace kvq
