#include "shell/web/PageHitFinder.h"

#include "core/state/ReadingState.h"
#include "core/viewer/PageRules.h"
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
    m_target = sameTextBefore + 1;
    m_retry.stop();
    // A relative link, as the pages write them; the navigation handler renders the page now and
    // reports a page it cannot show itself.
    m_view.navigate(pagerules::BlankAddress + page);
    m_waiting = m_reading.bookmarkPage().compare(page, Qt::CaseInsensitive) == 0;
    m_triesLeft = Tries;
}

void PageHitFinder::clearMarks()
{
    m_waiting = false;
    m_retry.stop();
    ++m_round; // answers still on their way are not taken
    m_view.page()->findText(QString());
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
    ++m_round;
    m_view.page()->findText(QString());
    find(false);
}

// The engine starts a new find where the selection of an earlier one was left, which an abandoned
// round may have moved: each answer says which match is active, and the finds go on, the shorter
// way round, until it is the hit. Answers to a round that was started over are not taken.
void PageHitFinder::find(bool backward)
{
    m_view.page()->findText(
        m_hitText, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags(),
        [self = QPointer<PageHitFinder>(this), round = m_round](const QWebEngineFindTextResult& result) {
            if (!self)
                return;
            const int matches = result.numberOfMatches();
            const int active = result.activeMatch();
            QMetaObject::invokeMethod(
                self, [self, round, matches, active] { self->found(round, matches, active); },
                Qt::QueuedConnection);
        });
}

void PageHitFinder::found(quint64 round, int matches, int active)
{
    if (round != m_round)
        return;
    if (m_waiting) {
        if (matches == 0) {
            // not the page yet
            if (m_triesLeft > 0)
                m_retry.start();
            return;
        }
        m_waiting = false;
        m_stepped = false;
        // Fewer matches than the index saw: the page changed since, and the first one found stays.
        m_stepsLeft = m_target <= matches ? matches + 2 : 0;
    }
    if (active == m_target) {
        // The engine keeps a match selected when its find ends only once the find has stepped
        // onto it: a hit met by the first find is stepped off and back onto.
        if (!m_stepped && m_stepsLeft > 0) {
            m_stepped = true;
            --m_stepsLeft;
            find(false);
            return;
        }
        // There: the find ends, its marks over the other matches go, and the hit stays selected.
        m_view.page()->findText(QString());
        return;
    }
    if (active <= 0 || m_stepsLeft-- <= 0)
        return;
    m_stepped = true;
    const int ahead = (m_target - active + matches) % matches;
    find(ahead > matches - ahead);
}

} // namespace kvq
