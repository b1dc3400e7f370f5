/*
 * Builds the white bar left of the page: a name caption, a clickable reader-name label, six
 * picture buttons for the book's features, and the toggle strip that folds the bar. Each click is
 * passed on as a LeftBar signal for the main window to handle. layOut places the name labels from
 * a given top, then takes each button's top and enabled state from LeftBarLayout. applyLook moves
 * and relabels the toggle and shows or hides the other controls together.
 */
#include "shell/windows/LeftBar.h"

#include "core/chrome/LeftBarLayout.h"
#include "core/settings/EditionSettings.h"
#include "shell/widgets/ControlBuilders.h"
#include "shell/widgets/HoverLabel.h"

#include <QToolButton>

namespace kvq {

using controls::face;
using controls::label;

LeftBar::LeftBar(QWidget* parent)
    : ChromeBar(parent, QStringLiteral("leftpanel"), Qt::white, QStringLiteral("Левая панель"))
{
    const QString tahoma = QStringLiteral("Tahoma");
    m_toggle = controls::textButton(this, QStringLiteral("leftpanel2"), QStringLiteral("<-"),
                                    {79, 0, 18, 505}, face(tahoma, 8, true), QColor(128, 128, 128));
    m_nameCaption = label<QLabel>(this, QStringLiteral("Label1"), QStringLiteral("Ваше имя:"), {8, 8},
                                  face(tahoma, 11), Qt::black);
    m_readerName = label<HoverLabel>(this, QStringLiteral("userlabel"), QStringLiteral("Пользователь"),
                                     {8, 24}, face(tahoma, 11), Qt::black);
    m_readerName->setColours(Qt::black, QColor(48, 109, 208));
    // Each feature button is a 49-pixel square at x 5 and its design top, with a 38-pixel picture.
    // The tops step by 72 (48, 120, …, 408) until layOut moves the buttons.
    auto feature = [this](const char* name, const char* picture, int designTop, const QString& hint,
                          const char* accessibleName) {
        QToolButton* button =
            controls::pictureButton(this, QString::fromLatin1(name),
                                    QStringLiteral(":/pictures/%1.svg").arg(QString::fromLatin1(picture)),
                                    {38, 38}, {5, designTop, 49, 49}, hint);
        button->setAccessibleName(QString::fromUtf8(accessibleName));
        return button;
    };
    m_authorButton = feature("authorbut", "author", 48, QStringLiteral("Информация об авторе"), "Об авторе");
    m_greetingButton =
        feature("mult", "greeting", 120, QStringLiteral("Мультимедийное приложение"), "Приветствие автора");
    m_notesButton = feature("memobut", "notes", 192, QStringLiteral("Заметки"), "Заметки");
    m_wordButton = feature("wordbut", "word", 264, {}, "Документ Word");
    m_excelButton = feature("excelbut", "excel", 336, {}, "Таблица Excel");
    m_webButton = feature("webbut", "web", 408, QStringLiteral("///"), "Сайт книги");
    // These stay off until layOut applies the layout computed from the edition's Word, Excel and
    // greeting flags.
    for (QToolButton* disabledAtFirst : {m_greetingButton, m_wordButton, m_excelButton})
        disabledAtFirst->setEnabled(false);
    // The reader presses the name to change it: a screen reader presents it as that button.
    m_readerName->setPressRole(QAccessible::Button);
    m_readerName->setAccessibleDescription(QStringLiteral("Изменить имя"));
    m_nameCaption->setBuddy(m_readerName);
    m_toggle->setAccessibleName(PanelToggles::Look().leftToggleName);

    setToggle(m_toggle);
    connect(m_readerName, &HoverLabel::clicked, this, &LeftBar::readerNameClicked);
    // Each button is paired with the signal it raises; a signal's member pointer connects like any
    // other.
    const std::pair<QToolButton*, void (LeftBar::*)()> clicks[] = {
        {m_authorButton, &LeftBar::authorClicked}, {m_greetingButton, &LeftBar::greetingClicked},
        {m_notesButton, &LeftBar::notesClicked},   {m_wordButton, &LeftBar::wordClicked},
        {m_excelButton, &LeftBar::excelClicked},   {m_webButton, &LeftBar::webClicked}};
    for (const auto& [button, clicked] : clicks)
        connect(button, &QToolButton::clicked, this, clicked);
}

// The elision width is the toggle's left edge minus the label's x. With the toggle at 79, as the
// constructor places it, and the label at 8, the name gets 71 pixels.
void LeftBar::showReaderName(const QString& name)
{
    // Up to the strip that folds the bar.
    controls::showElided(m_readerName, name, PanelToggles::Look().leftToggleLeft - m_readerName->x());
    // The hint of a cut name is the whole name; to a screen reader the button is named by it, and
    // what it does stays its description.
    m_readerName->setAccessibleName(name);
    m_readerName->setAccessibleDescription(QStringLiteral("Изменить имя"));
}

void LeftBar::showBrowserHint(const QString& hint)
{
    controls::setHint(m_webButton, hint);
}

void LeftBar::layOut(int captionTop, const EditionSettings& settings)
{
    m_nameCaption->move(m_nameCaption->x(), captionTop);
    // The name sits 16 pixels under its caption, and LeftBarLayout computes the buttons' places
    // down from the name's new top.
    m_readerName->move(m_readerName->x(), m_nameCaption->y() + 16);
    const LeftBarLayout layout =
        LeftBarLayout::compute(m_readerName->y(), settings.hasWord, settings.hasExcel, settings.hasGreeting);
    QToolButton* const buttons[] = {m_authorButton, m_greetingButton, m_notesButton,
                                    m_wordButton,   m_excelButton,    m_webButton};
    // The array's order must match the order of LeftBarLayout's places: author, greeting, notes,
    // Word, Excel, web.
    for (int i = 0; i < LeftBarLayout::ButtonCount; ++i) {
        buttons[i]->move(buttons[i]->x(), layout.places[i].top);
        buttons[i]->setEnabled(layout.places[i].enabled);
    }
}

void LeftBar::stretchToggle()
{
    // Only the height follows the bar; the width stays the 18 pixels it was built with.
    m_toggle->resize(m_toggle->width(), height());
}

QWidget& LeftBar::firstFeature() const
{
    return *m_authorButton;
}

QList<QWidget*> LeftBar::keyboardControls() const
{
    // The order is the tab order: the name, the buttons from top to bottom, and the toggle last,
    // which leads on into the page.
    return {m_readerName, m_authorButton, m_greetingButton, m_notesButton,
            m_wordButton, m_excelButton,  m_webButton,      m_toggle};
}

void LeftBar::applyLook(const PanelToggles::Look& look)
{
    m_toggle->move(look.leftToggleLeft, m_toggle->y());
    m_toggle->setText(look.leftCaption);
    m_toggle->setAccessibleName(look.leftToggleName);
    // The toggle is left out of this list, so a folded bar keeps the strip that unfolds it.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_notesButton, m_greetingButton, m_wordButton, m_excelButton,
                                         m_authorButton, m_webButton, m_readerName, m_nameCaption})
        w->setVisible(look.leftControlsVisible);
}

} // namespace kvq
