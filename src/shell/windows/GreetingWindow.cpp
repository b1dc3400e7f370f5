#include "shell/windows/GreetingWindow.h"

#include "core/greeting/AudioPlayer.h"
#include "core/greeting/VideoPlayer.h"
#include "core/package/EditionFiles.h"
#include "core/platform/Error.h"
#include "core/platform/ErrorReporter.h"
#include "core/platform/FileAttributes.h"
#include "core/platform/JpegDecoder.h"
#include "core/state/Edition.h"
#include "core/storage/StreamExtraction.h"
#include "core/storage/Workspace.h"
#include "shell/widgets/ControlBuilders.h"
#include "shell/widgets/GuardedCommands.h"
#include "shell/widgets/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <limits>

namespace kvq {

namespace {

// How long the reader stays on a page before a video greeting's player gets ready: the book's own
// pages and pictures come first.
constexpr int PrepareAheadDelayMs = 2000;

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
                 deps.errors, parent),
      m_edition(deps.edition), m_opener(deps.opener), m_errors(deps.errors), m_audio(deps.audio),
      m_video(deps.video), m_control(GreetingControl::kindOf(deps.edition.settings.greetingKind), deps.audio,
                                     deps.video, &deps.errors)
{
    m_panel = controls::panel(client(), QStringLiteral("Panel1"), Qt::white, client()->rect());
    m_titleStrip = controls::panel(m_panel, QStringLiteral("Panel2"), QColor(47, 111, 208),
                                   {0, 0, m_panel->width(), 35});
    m_closeButton = pictureButton(m_titleStrip, "closebut", "close", {384, 1, 33, 33});
    m_caption = controls::label(m_titleStrip, QStringLiteral("Label1"), {}, {8, 8},
                                controls::face(QStringLiteral("Tahoma"), 13), Qt::white);

    m_playButton = pictureButton(m_panel, "playbut", "play", {56, 204, 25, 25});
    m_pauseButton = pictureButton(m_panel, "pausebut", "pause", {98, 204, 25, 25});
    m_stopButton = pictureButton(m_panel, "stopbut", "stop", {138, 204, 25, 25});
    m_picture = new QLabel(m_panel);
    m_picture->setGeometry(24, 40, 113, 113);
    m_picture->setPixmap(greetingPicture());
    // A video greeting's window holds the player's view.
    if (GreetingControl::kindOf(deps.edition.settings.greetingKind) == GreetingControl::Kind::Video)
        controls::composeThroughOpenGl(this);
    m_videoView = deps.videoView;
    m_videoView->setParent(m_panel);
    m_videoView->setGeometry(367, 0, 138, 80);
    m_positionBar = new QSlider(Qt::Horizontal, m_panel);
    m_positionBar->setGeometry(47, 164, 330, 27);
    m_positionBar->setTickPosition(QSlider::TicksBelow);
    m_positionBar->setTickInterval(50);
    m_positionBar->setRange(0, m_control.barMaximum());
    m_positionBar->setValue(0);
    // Over the movie's place while the movie loads.
    m_loadingSign =
        controls::label(m_panel, QStringLiteral("loadingSign"), QStringLiteral("Загрузка приветствия…"), {},
                        controls::face(QStringLiteral("Tahoma"), 16), QColor(47, 111, 208));
    m_loadingSign->setAlignment(Qt::AlignCenter);
    m_loadingSign->setAutoFillBackground(true);
    for (QWidget* hidden :
         {static_cast<QWidget*>(m_playButton), static_cast<QWidget*>(m_pauseButton),
          static_cast<QWidget*>(m_stopButton), static_cast<QWidget*>(m_picture), m_videoView,
          static_cast<QWidget*>(m_positionBar), static_cast<QWidget*>(m_loadingSign)})
        hidden->hide();

    for (QWidget* surface :
         {m_panel, m_titleStrip, static_cast<QWidget*>(m_caption), static_cast<QWidget*>(m_picture)})
        addMoveSurface(surface);

    connectCommand(m_errors, m_closeButton, &QToolButton::clicked, this, &GreetingWindow::closeGreeting);
    connectCommand(m_errors, m_playButton, &QToolButton::clicked, this, &GreetingWindow::play);
    connectCommand(m_errors, m_pauseButton, &QToolButton::clicked, this, &GreetingWindow::pause);
    connectCommand(m_errors, m_stopButton, &QToolButton::clicked, this, &GreetingWindow::stop);
    // The bar and the control's model of it follow each other; the control decides whether a
    // change moves the player.
    connectCommand(m_errors, m_positionBar, &QSlider::valueChanged, this,
                   [this](int value) { m_control.moveBar(value); });
    connect(&m_control, &GreetingControl::barPositionChanged, m_positionBar, &QSlider::setValue);
    m_prepareAheadTimer = new QTimer(this);
    m_prepareAheadTimer->setSingleShot(true);
    m_prepareAheadTimer->setInterval(PrepareAheadDelayMs);
    connectCommand(m_errors, m_prepareAheadTimer, &QTimer::timeout, this, &GreetingWindow::prepareVideoAhead);
    connect(&m_control, &GreetingControl::barMaximumChanged, m_positionBar,
            [this](int maximum) { m_positionBar->setMaximum(maximum); });

    const std::pair<QWidget*, const char*> names[] = {
        {m_closeButton, "Закрыть приветствие"}, {m_playButton, "Воспроизвести"},     {m_pauseButton, "Пауза"},
        {m_stopButton, "Остановить"},           {m_positionBar, "Положение записи"},
    };
    for (const auto& [control, name] : names)
        control->setAccessibleName(QString::fromUtf8(name));
    controls::setTabChain({m_playButton, m_pauseButton, m_stopButton, m_positionBar, m_closeButton});
}

void GreetingWindow::leave()
{
    closeGreeting();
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
    guarded(m_errors, [this] { showPhase(); });
    if (!m_closeRequested)
        ToolWindow::setVisible(true);
}

void GreetingWindow::closeWindow()
{
    m_closeRequested = true;
    if (isVisible())
        hide();
}

void GreetingWindow::showPhase()
{
    const EditionSettings& settings = m_edition.settings;
    if (!settings.hasGreeting) {
        closeWindow();
        return;
    }
    if (m_prepared)
        return;
    m_control.setKind(GreetingControl::kindOf(settings.greetingKind));
    m_caption->setText(settings.greetingText);
    m_caption->adjustSize();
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
    // The window is not shown yet: the message stands above the window it was opened from.
    MessageBox::tell(isVisible() ? this : m_opener, missingMessage);
    closeWindow();
    return false;
}

void GreetingWindow::resizeWindow(QSize outer)
{
    setFixedSize(outer);
    client()->setGeometry(FrameWidth, FrameWidth, outer.width() - 2 * FrameWidth,
                          outer.height() - 2 * FrameWidth);
    m_panel->setGeometry(client()->rect());
    m_titleStrip->setGeometry(0, 0, m_panel->width(), m_titleStrip->height());
    m_closeButton->move(outer.width() - m_closeButton->width() - 6, m_closeButton->y());
}

void GreetingWindow::prepareVideo()
{
    // Shown again while its movie loads, the window shows as it was left.
    if (m_movieLoading)
        return;
    if (!extractGreeting(edition::VideoStream, QStringLiteral("Не найдено видео-приветствие")))
        return;
    resizeWindow(VideoSize);
    layOutVideo();
    // The window shows now, with the sign where the movie goes; the player's view follows once the
    // window is on the screen, and the controls wait for the movie.
    m_videoView->hide();
    enableVideoControls(false);
    m_loadingSign->show();
    m_loadingSign->raise();
    m_movieLoading = true;
    try {
        m_video.openMovie(m_edition.workspace + u'/' + edition::VideoStream, this,
                          [this](const QString& failure) { videoOpened(failure); });
    } catch (const Error&) {
        m_movieLoading = false;
        m_loadingSign->hide();
        m_videoView->show();
        throw;
    }
    QTimer::singleShot(0, this, guardedCommand(m_errors, this, &GreetingWindow::showVideoView));
}

// Starting the player's view is the heavy part of the window: the window is drawn first. The page
// runs the movie's frames only once its view is shown.
void GreetingWindow::showVideoView()
{
    if (!m_movieLoading || m_videoView->isVisibleTo(this))
        return;
    if (isVisible() && !(windowHandle() && windowHandle()->isExposed())) {
        QTimer::singleShot(10, this, guardedCommand(m_errors, this, &GreetingWindow::showVideoView));
        return;
    }
    m_videoView->show();
    m_loadingSign->raise();
}

void GreetingWindow::layOutVideo()
{
    for (QWidget* w : {m_videoView, static_cast<QWidget*>(m_positionBar), static_cast<QWidget*>(m_playButton),
                       static_cast<QWidget*>(m_pauseButton), static_cast<QWidget*>(m_stopButton)})
        w->show();
    m_videoView->setGeometry(15, m_titleStrip->height() + 10, 800, 600);
    m_loadingSign->setGeometry(m_videoView->geometry());
    m_positionBar->setGeometry(m_videoView->x() - 5, m_videoView->y() + m_videoView->height() + 15,
                               m_videoView->width(), m_positionBar->height());
    m_playButton->move(m_positionBar->x(), m_playButton->y());
    m_pauseButton->move(m_playButton->x() + 31, m_pauseButton->y());
    m_stopButton->move(m_pauseButton->x() + 31, m_stopButton->y());
    const int buttonsTop = m_positionBar->y() + m_positionBar->height() + 3;
    for (QToolButton* b : {m_playButton, m_pauseButton, m_stopButton})
        b->move(b->x(), buttonsTop);
}

// The player answers from the event loop: what goes wrong goes to the default error handler, and
// the window stays as the preparation left it, to be prepared again at its next show.
void GreetingWindow::videoOpened(const QString& failure)
{
    m_movieLoading = false;
    m_loadingSign->hide();
    guarded(m_errors, [&] {
        if (!failure.isEmpty())
            throw Error(failure);
        m_control.setBarMaximum(m_video.totalFrames());
        // The movie has run on a little since its first frame came: it waits there, where the bar is.
        m_video.stop();
        m_video.gotoFrame(0);
        m_control.attachBarHandler();
        enableVideoControls(true);
        m_prepared = true;
    });
}

void GreetingWindow::enableVideoControls(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(m_positionBar), static_cast<QWidget*>(m_playButton),
                       static_cast<QWidget*>(m_pauseButton), static_cast<QWidget*>(m_stopButton)})
        w->setEnabled(enabled);
}

void GreetingWindow::bookPageLoaded()
{
    const EditionSettings& settings = m_edition.settings;
    if (m_prepared || !settings.hasGreeting ||
        GreetingControl::kindOf(settings.greetingKind) != GreetingControl::Kind::Video)
        return;
    // Each page loaded puts it off: the reader is busy with the book.
    m_prepareAheadTimer->start();
}

void GreetingWindow::prepareVideoAhead()
{
    if (m_prepared || m_movieLoading)
        return;
    m_video.prepareAhead();
    // The window's own surface and drawing context are made with it: ahead, they are no part of
    // the reader's wait.
    create();
}

void GreetingWindow::prepareAudio()
{
    if (!extractGreeting(edition::AudioStream, QStringLiteral("Не найдено аудио-приветствие")))
        return;
    resizeWindow(AudioSize);
    for (QToolButton* b : {m_playButton, m_pauseButton, m_stopButton})
        b->show();
    m_playButton->move(m_positionBar->x(), m_playButton->y());
    m_pauseButton->move(m_playButton->x() + 31, m_pauseButton->y());
    m_stopButton->move(m_pauseButton->x() + 31, m_stopButton->y());
    m_picture->show();
    m_picture->move(m_picture->x(), 40);
    m_positionBar->move(47, m_picture->y() + m_picture->height() + 10);
    m_picture->move(m_positionBar->x() - 23, m_picture->y());
    const int buttonsTop = m_positionBar->y() + m_positionBar->height() + 3;
    for (QToolButton* b : {m_playButton, m_pauseButton, m_stopButton})
        b->move(b->x(), buttonsTop);
    m_audio.open(m_edition.workspace + u'/' + edition::AudioStream);
    m_audio.stop();
    m_positionBar->show();
    const qint64 length = std::min<qint64>(m_audio.length(), std::numeric_limits<int>::max());
    m_control.setBarMaximum(static_cast<int>(length));
    m_control.attachBarHandler();
    m_prepared = true;
}

void GreetingWindow::play()
{
    m_control.play();
}

void GreetingWindow::pause()
{
    m_control.pause();
}

void GreetingWindow::stop()
{
    m_control.stop();
}

void GreetingWindow::closeGreeting()
{
    m_control.windowClosed();
    if (m_control.kind() == GreetingControl::Kind::Video)
        m_videoView->show();
    if (m_control.kind() != GreetingControl::Kind::None) {
        for (QWidget* w : {static_cast<QWidget*>(m_positionBar), static_cast<QWidget*>(m_playButton),
                           static_cast<QWidget*>(m_pauseButton), static_cast<QWidget*>(m_stopButton)})
            w->show();
    }
    hide();
}

void GreetingWindow::stopGreeting()
{
    m_control.stopGreeting();
}

} // namespace kvq
