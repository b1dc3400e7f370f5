#include "shell/windows/GreetingWindow.h"

#include "core/greeting/AudioPlayer.h"
#include "core/greeting/VideoPlayer.h"
#include "core/package/EditionFiles.h"
#include "core/platform/ErrorReporter.h"
#include "core/platform/FileAttributes.h"
#include "core/platform/JpegDecoder.h"
#include "core/state/Edition.h"
#include "core/storage/StreamExtraction.h"
#include "core/storage/Workspace.h"
#include "shell/widgets/ControlBuilders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QSlider>
#include <QToolButton>
#include <limits>

namespace kvq {

namespace {

// A flat button that shows only its picture, which fills it but for a pixel's edge.
QToolButton* pictureButton(QWidget* parent, const char* name, const char* picture, QRect place)
{
    return controls::pictureButton(parent, QString::fromLatin1(name),
                                   QStringLiteral(":/pictures/%1.svg").arg(QString::fromLatin1(picture)),
                                   place.size() - QSize(2, 2), place);
}

QPixmap greetingPicture()
{
    QFile file(QStringLiteral(":/pictures/micrim.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QPixmap::fromImage(platform::decodeJpeg(file.readAll()));
}

} // namespace

GreetingWindow::GreetingWindow(const Dependencies& deps, QWidget* parent)
    : ToolWindow({QStringLiteral("Мультимедийное приветствие"), QColor(222, 233, 248), QSize(423, 245), false,
                  std::nullopt},
                 parent),
      m_edition(deps.edition), m_errors(deps.errors), m_audio(deps.audio), m_video(deps.video),
      m_control(GreetingControl::kindOf(deps.edition.settings.greetingKind), deps.audio, deps.video)
{
    Panel1 = controls::panel(client(), QStringLiteral("Panel1"), Qt::white, client()->rect());
    Panel2 =
        controls::panel(Panel1, QStringLiteral("Panel2"), QColor(47, 111, 208), {0, 0, Panel1->width(), 35});
    closebut = pictureButton(Panel2, "closebut", "close", {384, 1, 33, 33});
    Label1 = controls::label(Panel2, QStringLiteral("Label1"), {}, {8, 8},
                             controls::face(QStringLiteral("Tahoma"), 13), Qt::white);

    playbut = pictureButton(Panel1, "playbut", "play", {56, 204, 25, 25});
    pausebut = pictureButton(Panel1, "pausebut", "pause", {98, 204, 25, 25});
    stopbut = pictureButton(Panel1, "stopbut", "stop", {138, 204, 25, 25});
    micrim = new QLabel(Panel1);
    micrim->setGeometry(24, 40, 113, 113);
    micrim->setPixmap(greetingPicture());
    Flash1 = deps.videoView;
    Flash1->setParent(Panel1);
    Flash1->setGeometry(367, 0, 138, 80);
    trbar = new QSlider(Qt::Horizontal, Panel1);
    trbar->setGeometry(47, 164, 330, 27);
    trbar->setTickPosition(QSlider::TicksBelow);
    trbar->setTickInterval(50);
    trbar->setRange(0, m_control.barMaximum());
    trbar->setValue(0);
    for (QWidget* hidden :
         {static_cast<QWidget*>(playbut), static_cast<QWidget*>(pausebut), static_cast<QWidget*>(stopbut),
          static_cast<QWidget*>(micrim), Flash1, static_cast<QWidget*>(trbar)})
        hidden->hide();

    for (QWidget* surface : {Panel1, Panel2, static_cast<QWidget*>(Label1), static_cast<QWidget*>(micrim)})
        addMoveSurface(surface);

    connect(closebut, &QToolButton::clicked, this, [this] { guard(&GreetingWindow::closebutClick); });
    connect(playbut, &QToolButton::clicked, this, [this] { guard(&GreetingWindow::playbutClick); });
    connect(pausebut, &QToolButton::clicked, this, [this] { guard(&GreetingWindow::pausebutClick); });
    connect(stopbut, &QToolButton::clicked, this, [this] { guard(&GreetingWindow::stopbutClick); });
    // The bar and the control's model of it follow each other; the control decides whether a
    // change moves the player.
    connect(trbar, &QSlider::valueChanged, this,
            [this](int value) { guarded(m_errors, [this, value] { m_control.moveBar(value); }); });
    connect(&m_control, &GreetingControl::barPositionChanged, trbar, &QSlider::setValue);
    connect(&m_control, &GreetingControl::barMaximumChanged, trbar,
            [this](int maximum) { trbar->setMaximum(maximum); });
}

void GreetingWindow::guard(void (GreetingWindow::*handler)())
{
    guarded(m_errors, [this, handler] { (this->*handler)(); });
}

void GreetingWindow::setVisible(bool visible)
{
    if (!visible || isVisible()) {
        ToolWindow::setVisible(visible);
        return;
    }
    // The show handling runs before the window appears, so that it is centred at its final size,
    // and a greeting that cannot be found never shows a window at all.
    m_closeRequested = false;
    guarded(m_errors, [this] { FormShow(); });
    if (!m_closeRequested)
        ToolWindow::setVisible(true);
}

void GreetingWindow::closeWindow()
{
    m_closeRequested = true;
    if (isVisible())
        hide();
}

void GreetingWindow::FormShow()
{
    const EditionSettings& settings = m_edition.settings;
    if (!settings.hasGreeting) {
        closeWindow();
        return;
    }
    if (GreetingPrepared)
        return;
    m_control.setKind(GreetingControl::kindOf(settings.greetingKind));
    Label1->setText(settings.greetingText);
    Label1->adjustSize();
    if (m_control.kind() == GreetingControl::Kind::Video)
        prepareVideo();
    if (m_control.kind() == GreetingControl::Kind::Audio)
        prepareAudio();
}

bool GreetingWindow::extractGreeting(const QString& stream, const QString& missingMessage)
{
    const QString target = m_edition.workspace + u'/' + stream;
    if (extractStream(m_edition.workspace + u'/' + edition::workspace::Storage, stream, target)) {
        platform::setFileAttributes(target, platform::FileAttribute::Hidden);
        return true;
    }
    // The close phase's folder steps. The folder still holds the book's storage, so it stays.
    removeWorkspaceFolder(m_edition.workspace);
    QMessageBox::information(this, QApplication::applicationDisplayName(), missingMessage);
    closeWindow();
    return false;
}

void GreetingWindow::resizeWindow(QSize outer)
{
    setFixedSize(outer);
    client()->setGeometry(FrameWidth, FrameWidth, outer.width() - 2 * FrameWidth,
                          outer.height() - 2 * FrameWidth);
    Panel1->setGeometry(client()->rect());
    Panel2->setGeometry(0, 0, Panel1->width(), Panel2->height());
    closebut->move(outer.width() - closebut->width() - 6, closebut->y());
}

void GreetingWindow::prepareVideo()
{
    if (!extractGreeting(edition::VideoStream, QStringLiteral("Не найдено видео-приветствие")))
        return;
    resizeWindow(VideoSize);
    for (QWidget* w : {Flash1, static_cast<QWidget*>(trbar), static_cast<QWidget*>(playbut),
                       static_cast<QWidget*>(pausebut), static_cast<QWidget*>(stopbut)})
        w->show();
    m_video.loadMovie(m_edition.workspace + u'/' + edition::VideoStream);
    m_control.setBarMaximum(m_video.totalFrames());
    m_video.stop();
    Flash1->setGeometry(15, Panel2->height() + 10, 800, 600);
    trbar->setGeometry(Flash1->x() - 5, Flash1->y() + Flash1->height() + 15, Flash1->width(),
                       trbar->height());
    m_control.attachBarHandler();
    playbut->move(trbar->x(), playbut->y());
    pausebut->move(playbut->x() + 31, pausebut->y());
    stopbut->move(pausebut->x() + 31, stopbut->y());
    const int buttonsTop = trbar->y() + trbar->height() + 3;
    for (QToolButton* b : {playbut, pausebut, stopbut})
        b->move(b->x(), buttonsTop);
    GreetingPrepared = true;
}

void GreetingWindow::prepareAudio()
{
    if (!extractGreeting(edition::AudioStream, QStringLiteral("Не найдено аудио-приветствие")))
        return;
    resizeWindow(AudioSize);
    for (QToolButton* b : {playbut, pausebut, stopbut})
        b->show();
    playbut->move(trbar->x(), playbut->y());
    pausebut->move(playbut->x() + 31, pausebut->y());
    stopbut->move(pausebut->x() + 31, stopbut->y());
    micrim->show();
    micrim->move(micrim->x(), 40);
    trbar->move(47, micrim->y() + micrim->height() + 10);
    micrim->move(trbar->x() - 23, micrim->y());
    const int buttonsTop = trbar->y() + trbar->height() + 3;
    for (QToolButton* b : {playbut, pausebut, stopbut})
        b->move(b->x(), buttonsTop);
    m_audio.open(m_edition.workspace + u'/' + edition::AudioStream);
    m_audio.stop();
    trbar->show();
    const qint64 length = std::min<qint64>(m_audio.length(), std::numeric_limits<int>::max());
    m_control.setBarMaximum(static_cast<int>(length));
    m_control.attachBarHandler();
    GreetingPrepared = true;
}

void GreetingWindow::playbutClick()
{
    m_control.play();
}

void GreetingWindow::pausebutClick()
{
    m_control.pause();
}

void GreetingWindow::stopbutClick()
{
    m_control.stop();
}

void GreetingWindow::closebutClick()
{
    m_control.windowClosed();
    if (m_control.kind() == GreetingControl::Kind::Video)
        Flash1->show();
    if (m_control.kind() != GreetingControl::Kind::None) {
        for (QWidget* w : {static_cast<QWidget*>(trbar), static_cast<QWidget*>(playbut),
                           static_cast<QWidget*>(pausebut), static_cast<QWidget*>(stopbut)})
            w->show();
    }
    hide();
}

void GreetingWindow::stopGreeting()
{
    m_control.stopGreeting();
}

} // namespace kvq
