#include "shell/web/PageHitFinder.h"

#include "core/state/ReadingState.h"
#include "shell/web/WebViewAdapter.h"

#include <QPointer>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

namespace kvq {

namespace {
// How often, and for how long, the hit is looked for once a load has ended.
constexpr int RetryMs = 100;
constexpr int Tries = 50;
} // namespace

PageHitFinder::PageHitFinder(WebViewAdapter& view, const ReadingState& reading, QObject* parent)
    : QObject(parent), m_view(view), m_reading(reading)
{
    connect(&m_view, &WebViewAdapter::loadFinished, this, &PageHitFinder::loaded);
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &PageHitFinder::findFirst);
    // The reader went on to another page before the hit was shown: it is not looked for there.
    connect(&m_reading, &ReadingState::bookmarkPageChanged, this, [this](const QString& page) {
        if (page.compare(m_page, Qt::CaseInsensitive) != 0)
            m_waiting = false;
    });
}

void PageHitFinder::show(const QString& page, const QString& hitText, int sameTextBefore)
{
    m_hitText = hitText;
    m_page = page;
    m_steps = sameTextBefore + 1;
    m_remaining = 0;
    m_retry.stop();
    // A relative link, as the pages write them; the navigation handler renders the page now and
    // reports a page it cannot show itself.
    m_view.navigate(QStringLiteral("about:blank") + page);
    m_waiting = m_reading.bookmarkPage().compare(page, Qt::CaseInsensitive) == 0;
    m_triesLeft = Tries;
}

// Loads that overlap end with one signal, and it may come before the asked-for page can be
// searched: the page is taken as shown once no load is pending and a find meets the hit's letters,
// asked for again for a while after each load's end. The index found the hit there, so only a page
// that changed since it was read (or one the engine refused) ends the wait.
void PageHitFinder::loaded()
{
    if (!m_waiting || m_view.loadPending())
        return;
    m_triesLeft = Tries;
    m_retry.stop();
    findFirst();
}

void PageHitFinder::findFirst()
{
    if (!m_waiting || m_view.loadPending())
        return;
    --m_triesLeft;
    // A find of the text it had last goes on from that text's place: this one starts at the top.
    ++m_round;
    m_view.page()->findText(QString());
    m_remaining = m_steps;
    step();
}

// Each find of the same text goes on to its next place; the next is asked for once the engine has
// answered the one before. Answers to a round that was started over are not taken.
void PageHitFinder::step()
{
    if (m_remaining <= 0)
        return;
    --m_remaining;
    m_view.page()->findText(
        m_hitText, {},
        [self = QPointer<PageHitFinder>(this), round = m_round](const QWebEngineFindTextResult& result) {
            if (!self)
                return;
            const int matches = result.numberOfMatches();
            QMetaObject::invokeMethod(
                self, [self, round, matches] { self->stepped(round, matches); }, Qt::QueuedConnection);
        });
}

void PageHitFinder::stepped(quint64 round, int matches)
{
    if (round != m_round)
        return;
    if (m_waiting) {
        if (matches == 0) {
            m_remaining = 0; // not the page yet
            if (m_triesLeft > 0)
                m_retry.start();
            return;
        }
        m_waiting = false;
    }
    step();
}

} // namespace kvq
