/*
 * Shows the edition's author details in a side window that fades in: name, site, e-mail, telephone
 * and an optional photo. The constructor lays out fixed controls holding placeholder text. Each
 * show event then calls showPhase(), which copies the current edition settings into the labels,
 * rebuilds the window's accessible description and loads the photo again. The site and e-mail
 * links open through the desktop services, the close button closes the window, and the plain areas
 * drag it.
 */
#include "shell/windows/AuthorWindow.h"

#include "core/package/EditionFiles.h"
#include "core/platform/Error.h"
#include "core/platform/ErrorReporter.h"
#include "core/platform/JpegDecoder.h"
#include "core/state/Edition.h"
#include "shell/platform/DesktopServices.h"
#include "shell/widgets/ControlBuilders.h"
#include "shell/widgets/GuardedCommands.h"
#include "shell/widgets/HoverLabel.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace kvq {

namespace {
const QColor LinkBlue(48, 109, 208);
// The text each value label and link holds from construction until showPhase() sets it; the link
// builder's adjustSize() sizes the links to it.
const QString Design = QStringLiteral("----");

void setCaption(QLabel* control, const QString& text)
{
    control->setText(text);
    // The label is resized to its text, so a link's clickable area matches the value it shows.
    control->adjustSize();
}
} // namespace

AuthorWindow::AuthorWindow(const Dependencies& deps, QWidget* parent)
    : ToolWindow(
          {QStringLiteral("Информация об авторе"), QColor(145, 196, 0), QSize(592, 280), true, std::nullopt},
          deps.errors, parent),
      m_deps(deps)
{
    using namespace controls;
    const QColor text = palette().color(QPalette::WindowText);
    const QFont plain = face(QStringLiteral("Tahoma"), 15);
    const QFont bold = face(QStringLiteral("Tahoma"), 15, true);

    m_panel = panel(client(), QStringLiteral("Panel1"), Qt::white, client()->rect(), true);
    // The strip is 72 wide and 278 high, one pixel in from the top and the bottom of the 280-pixel
    // client.
    m_sideStrip = panel(m_panel, QStringLiteral("Panel2"), Green, {1, 1, 72, 280 - 2});
    // The 33-pixel button at x 552 ends at 585, inside the 592-pixel client width.
    m_closeButton = pictureButton(m_panel, QStringLiteral("SpeedButton1"),
                                  QStringLiteral(":/pictures/redcross.svg"), {25, 25}, {552, 8, 33, 33});
    m_authorCaption =
        label(m_panel, QStringLiteral("Label2"), QStringLiteral("Автор издания:"), {88, 24}, bold, Green);
    m_authorLabel = label(m_panel, QStringLiteral("authorlabel"), Design, {88, 56}, plain, text);
    m_siteCaption =
        label(m_panel, QStringLiteral("Label3"), QStringLiteral("Сайт:"), {88, 104}, plain, Green);
    m_emailCaption =
        label(m_panel, QStringLiteral("Label4"), QStringLiteral("E-mail:"), {88, 160}, plain, Green);
    m_phoneCaption =
        label(m_panel, QStringLiteral("Label5"), QStringLiteral("Телефон:"), {88, 216}, plain, Green);
    m_phoneLabel = label(m_panel, QStringLiteral("tellabel"), Design, {88, 240}, plain, text);

    // The links change colour under the mouse and, not being move surfaces, never move the window.
    auto link = [&](const QString& name, int top) {
        auto* control = new HoverLabel(Design, m_panel);
        control->setObjectName(name);
        control->setFont(plain);
        control->setColours(Qt::black, LinkBlue);
        control->setTextColour(text);
        control->move(88, top);
        control->adjustSize();
        return control;
    };
    m_siteLink = link(QStringLiteral("saitlabel"), 128);
    m_emailLink = link(QStringLiteral("emlabel"), 184);

    m_photo = new QLabel(m_panel);
    m_photo->setObjectName(QStringLiteral("Image1"));
    // The 200 by 200 area at (352, 56) reaches x 552 and y 256, within the client.
    m_photo->setGeometry(352, 56, PhotoSide, PhotoSide);
    m_photo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The links and the close button are left out, so a press on them belongs to them and never
    // starts a drag.
    for (QWidget* surface :
         std::initializer_list<QWidget*>{m_panel, m_sideStrip, m_photo, m_authorCaption, m_authorLabel,
                                         m_siteCaption, m_emailCaption, m_phoneCaption, m_phoneLabel})
        addMoveSurface(surface);
    connectCommand(m_deps.errors, m_closeButton, &QToolButton::clicked, this, &QWidget::close);
    connectCommand(m_deps.errors, m_siteLink, &HoverLabel::clicked, this, &AuthorWindow::openSite);
    connectCommand(m_deps.errors, m_emailLink, &HoverLabel::clicked, this, &AuthorWindow::writeEmail);

    // The values are read as their own text, each after its caption.
    m_closeButton->setAccessibleName(QStringLiteral("Закрыть"));
    m_siteLink->setAccessibleDescription(QStringLiteral("Открыть сайт автора"));
    m_emailLink->setAccessibleDescription(QStringLiteral("Написать автору"));
    m_photo->setAccessibleName(QStringLiteral("Фотография автора"));
    m_authorCaption->setBuddy(m_authorLabel);
    m_siteCaption->setBuddy(m_siteLink);
    m_emailCaption->setBuddy(m_emailLink);
    m_phoneCaption->setBuddy(m_phoneLabel);
    // Tab reaches only the two links and the close button; the captions and values are read
    // through their buddies.
    controls::setTabChain({m_siteLink, m_emailLink, m_closeButton});
}

void AuthorWindow::showEvent(QShowEvent* event)
{
    // Runs on spontaneous show events too, unlike aboutToMap(), so a window restored from minimise
    // reads the settings and the photo again.
    ToolWindow::showEvent(event); // the fade starts first
    showPhase();
}

void AuthorWindow::showPhase()
{
    const EditionSettings& settings = m_deps.edition.settings;
    setCaption(m_authorLabel, settings.authorName);
    setCaption(m_siteLink, settings.site);
    setCaption(m_emailLink, settings.email);
    setCaption(m_phoneLabel, settings.phone);
    // A screen reader reads a window's description as the window opens: the author and the
    // contacts, each after its caption. The values themselves stand under their captions, which
    // it takes as their names and skips.
    QStringList about;
    // Blank or whitespace-only values are left out: with only the author and the site set, the
    // description reads "Автор издания: <name>. Сайт: <site>".
    for (const auto& [caption, value] : {std::pair<QLabel*, QString>{m_authorCaption, settings.authorName},
                                         {m_siteCaption, settings.site},
                                         {m_emailCaption, settings.email},
                                         {m_phoneCaption, settings.phone}}) {
        if (!value.trimmed().isEmpty())
            about << caption->text() + u' ' + value;
    }
    setAccessibleDescription(about.join(QStringLiteral(". ")));
    // The old picture is cleared first, so a showing with no photo, or with a failed load, does
    // not keep one from an earlier showing.
    m_photo->clear();
    // showPhoto() throws kvq::Error when the file cannot be decoded, and it runs inside guarded()
    // with the window's error reporter.
    if (settings.hasPhoto)
        guarded(m_deps.errors,
                [this] { showPhoto(m_deps.edition.workspace + u'/' + edition::workspace::Photo); });
}

// The photo at its own size from the top left corner; what lies beyond the area is cut off.
void AuthorWindow::showPhoto(const QString& path)
{
    QString reason;
    // The decoder reports failure as a null image, with its reason in reason, which goes into the
    // error message.
    const QImage photo = platform::loadJpegFile(path, &reason);
    if (photo.isNull()) {
        throw Error(QStringLiteral("Не удалось показать фотографию автора %1 (%2).")
                        .arg(QDir::toNativeSeparators(path), reason));
    }
    // Only the top-left PhotoSide square is kept: a 640 by 480 photo becomes 200 by 200, and a 150
    // by 300 one becomes 150 by 200.
    m_photo->setPixmap(QPixmap::fromImage(
        photo.copy(0, 0, std::min(photo.width(), PhotoSide), std::min(photo.height(), PhotoSide))));
}

void AuthorWindow::openSite()
{
    // The site text is passed on as it stands, while writeEmail() puts the mailto scheme in front
    // of the address.
    m_deps.desktop.openUrl(m_deps.edition.settings.site);
}

void AuthorWindow::writeEmail()
{
    m_deps.desktop.openUrl(QStringLiteral("mailto:") + m_deps.edition.settings.email);
}

} // namespace kvq
