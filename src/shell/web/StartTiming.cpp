#include "shell/web/StartTiming.h"

#include "core/platform/LogCategories.h"

#include <QApplication>
#include <QEvent>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>
#include <time.h>

namespace kvq {

namespace {
// A page counts when it has content, nothing of it is still being parsed, and every picture has
// arrived and decoded (a broken one counts as arrived: it will not come).
const QString pageCompleteScript =
    QStringLiteral("(function(){var b=document.body;"
                   "if(document.readyState==='loading'||!b||!b.childElementCount)return false;"
                   "for(var i of document.images)if(!i.complete)return false;return true;})()");
// As often as a frame is drawn, so that the mark is as exact as a reader could see it.
constexpr int PollMs = 4;
// A page that never completes is not watched for ever.
constexpr qint64 GiveUpNs = 30'000'000'000;
} // namespace

StartTiming::StartTiming() : QObject(qApp)
{
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &StartTiming::poll);
}

void StartTiming::watchWhenAsked()
{
    if (logging::start().isDebugEnabled())
        qApp->installEventFilter(new StartTiming);
}

qint64 StartTiming::monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool StartTiming::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Expose || m_windowShown)
        return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !window->isExposed() || window->parent())
        return false;
    m_windowShown = true;
    qCDebug(logging::start).noquote() << "window shown" << monotonicNs();
    watchViewsOf(window);
    return false;
}

void StartTiming::watchViewsOf(QObject* window)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != window)
            continue;
        auto* view = qobject_cast<QWebEngineView*>(top);
        if (!view)
            view = top->findChild<QWebEngineView*>();
        if (!view)
            return;
        m_view = view;
        connect(view, &QWebEngineView::loadFinished, this, &StartTiming::loadFinished);
    }
}

void StartTiming::loadFinished()
{
    if (m_pageComplete || m_poll.isActive())
        return;
    m_pollSince = monotonicNs();
    m_poll.start();
    poll();
}

void StartTiming::poll()
{
    if (!m_view || !m_view->page() || m_pageComplete) {
        m_poll.stop();
        return;
    }
    if (monotonicNs() - m_pollSince > GiveUpNs) {
        m_poll.stop();
        qCDebug(logging::start).noquote() << "page not complete";
        return;
    }
    if (m_asking)
        return;
    m_asking = true;
    m_view->page()->runJavaScript(
        pageCompleteScript, [this, self = QPointer(this)](const QVariant& pictures) {
            if (!self)
                return;
            m_asking = false;
            if (pictures.toInt() < 0 || m_pageComplete)
                return;
            m_pageComplete = true;
            m_poll.stop();
            qCDebug(logging::start).noquote()
                << "page complete" << monotonicNs() << QStringLiteral("(%1 pictures)").arg(pictures.toInt());
            qApp->removeEventFilter(this);
        });
}

} // namespace kvq
