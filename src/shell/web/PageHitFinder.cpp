#include "shell/web/PageHitFinder.h"

#include "core/state/ReadingState.h"
#include "shell/web/WebViewAdapter.h"

#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

namespace kvq {

PageHitFinder::PageHitFinder(WebViewAdapter& view, const ReadingState& reading, QObject* parent)
    : QObject(parent), m_view(view), m_reading(reading)
{
    connect(m_view.page(), &QWebEnginePage::loadFinished, this, &PageHitFinder::loaded);
}

void PageHitFinder::show(const QString& page, const QString& hitText, int sameTextBefore)
{
    m_hitText = hitText;
    m_steps = sameTextBefore + 1;
    m_remaining = 0;
    // A relative link, as the pages write them; the navigation handler renders the page now and
    // reports a page it cannot show itself.
    m_view.navigate(QStringLiteral("about:blank") + page);
    m_waiting = m_reading.bookmarkPage().compare(page, Qt::CaseInsensitive) == 0;
}

// The load that finishes may be an earlier one, still on its way when the page was asked for: the
// page is taken as shown once no load is pending and its first find meets the hit's letters.
void PageHitFinder::loaded()
{
    if (!m_waiting || m_view.loadPending())
        return;
    m_remaining = m_steps;
    step();
}

// Each find of the same text goes on to its next place; the next is asked for once the engine has
// answered the one before (a find asked for while another runs starts over).
void PageHitFinder::step()
{
    if (m_remaining <= 0)
        return;
    --m_remaining;
    m_view.page()->findText(m_hitText, {}, [this](const QWebEngineFindTextResult& result) {
        const int matches = result.numberOfMatches();
        QMetaObject::invokeMethod(
            this, [this, matches] { stepped(matches); }, Qt::QueuedConnection);
    });
}

void PageHitFinder::stepped(int matches)
{
    if (m_waiting) {
        if (matches == 0) {
            m_remaining = 0; // not the page yet: its own load comes
            return;
        }
        m_waiting = false;
    }
    step();
}

} // namespace kvq
