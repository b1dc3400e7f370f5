#include "shell/windows/AuthorWindow.h"

#include "core/package/EditionFiles.h"
#include "core/platform/Error.h"
#include "core/platform/ErrorReporter.h"
#include "core/platform/JpegDecoder.h"
#include "core/state/Edition.h"
#include "shell/platform/DesktopServices.h"
#include "shell/widgets/ControlBuilders.h"
#include "shell/widgets/HoverLabel.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace kvq {

namespace {
const QColor LinkBlue(48, 109, 208);
const QString Design = QStringLiteral("----");

void setCaption(QLabel* control, const QString& text)
{
    control->setText(text);
    control->adjustSize();
}
} // namespace

AuthorWindow::AuthorWindow(const Dependencies& deps, QWidget* parent)
    : ToolWindow(
          {QStringLiteral("Информация об авторе"), QColor(145, 196, 0), QSize(592, 280), true, std::nullopt},
          parent),
      m_deps(deps)
{
    using namespace controls;
    const QColor text = palette().color(QPalette::WindowText);
    const QFont plain = face(QStringLiteral("Tahoma"), 15);
    const QFont bold = face(QStringLiteral("Tahoma"), 15, true);

    Panel1 = panel(client(), QStringLiteral("Panel1"), Qt::white, client()->rect(), true);
    Panel2 = panel(Panel1, QStringLiteral("Panel2"), Green, {1, 1, 72, 280 - 2});
    SpeedButton1 = pictureButton(Panel1, QStringLiteral("SpeedButton1"),
                                 QStringLiteral(":/pictures/redcross.svg"), {25, 25}, {552, 8, 33, 33});
    Label2 = label(Panel1, QStringLiteral("Label2"), QStringLiteral("Автор издания:"), {88, 24}, bold, Green);
    authorlabel = label(Panel1, QStringLiteral("authorlabel"), Design, {88, 56}, plain, text);
    Label3 = label(Panel1, QStringLiteral("Label3"), QStringLiteral("Сайт:"), {88, 104}, plain, Green);
    Label4 = label(Panel1, QStringLiteral("Label4"), QStringLiteral("E-mail:"), {88, 160}, plain, Green);
    Label5 = label(Panel1, QStringLiteral("Label5"), QStringLiteral("Телефон:"), {88, 216}, plain, Green);
    tellabel = label(Panel1, QStringLiteral("tellabel"), Design, {88, 240}, plain, text);

    // The links change colour under the mouse and, not being move surfaces, never move the window.
    auto link = [&](const QString& name, int top) {
        auto* control = new HoverLabel(Design, Panel1);
        control->setObjectName(name);
        control->setFont(plain);
        control->setColours(Qt::black, LinkBlue);
        control->setTextColour(text);
        control->move(88, top);
        control->adjustSize();
        return control;
    };
    saitlabel = link(QStringLiteral("saitlabel"), 128);
    emlabel = link(QStringLiteral("emlabel"), 184);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(352, 56, PhotoSide, PhotoSide);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    for (QWidget* surface : std::initializer_list<QWidget*>{Panel1, Panel2, Image1, Label2, authorlabel,
                                                            Label3, Label4, Label5, tellabel})
        addMoveSurface(surface);
    connect(SpeedButton1, &QToolButton::clicked, this, &AuthorWindow::SpeedButton1Click);
    connect(saitlabel, &HoverLabel::clicked, this, &AuthorWindow::saitlabelClick);
    connect(emlabel, &HoverLabel::clicked, this, &AuthorWindow::emlabelClick);
}

void AuthorWindow::showEvent(QShowEvent* event)
{
    ToolWindow::showEvent(event); // the fade starts first
    FormShow();
}

void AuthorWindow::FormShow()
{
    const EditionSettings& settings = m_deps.edition.settings;
    setCaption(authorlabel, settings.authorName);
    setCaption(saitlabel, settings.site);
    setCaption(emlabel, settings.email);
    setCaption(tellabel, settings.phone);
    Image1->clear();
    if (settings.hasPhoto)
        guarded(m_deps.errors,
                [this] { showPhoto(m_deps.edition.workspace + u'/' + edition::workspace::Photo); });
}

// The photo at its own size from the top left corner; what lies beyond the area is cut off.
void AuthorWindow::showPhoto(const QString& path)
{
    QString reason;
    const QImage photo = platform::loadJpegFile(path, &reason);
    if (photo.isNull()) {
        throw Error(QStringLiteral("Не удалось показать фотографию автора %1 (%2).")
                        .arg(QDir::toNativeSeparators(path), reason));
    }
    Image1->setPixmap(QPixmap::fromImage(
        photo.copy(0, 0, std::min(photo.width(), PhotoSide), std::min(photo.height(), PhotoSide))));
}

void AuthorWindow::SpeedButton1Click()
{
    close();
}

void AuthorWindow::saitlabelClick()
{
    m_deps.desktop.openUrl(m_deps.edition.settings.site);
}

void AuthorWindow::emlabelClick()
{
    m_deps.desktop.openUrl(QStringLiteral("mailto:") + m_deps.edition.settings.email);
}

} // namespace kvq
