/*
 * Keeps this run's reading history. Each page the handler shows and each web address requested
 * becomes an entry, and the scroll of the entry being left is saved. step() replays a neighbouring
 * entry with m_replaying set, so the callbacks that showing it triggers record nothing, and only
 * then moves the history.
 */
#include "core/viewer/HistoryNavigator.h"

#include "core/viewer/HistoryView.h"
#include "core/viewer/NavigationHandler.h"

#include <QPointer>

namespace kvq {

HistoryNavigator::HistoryNavigator(NavigationHandler& pages, HistoryView& view, QObject* parent)
    : QObject(parent), m_pages(pages), m_view(view)
{
    m_pages.setPageShownObserver([this](const QString& pageName) { pageShown(pageName); });
}

void HistoryNavigator::pageShown(const QString& pageName)
{
    if (!m_replaying)
        record(PageHistory::Entry::Kind::Page, pageName);
}

void HistoryNavigator::webPageRequested(const QString& address)
{
    if (!m_replaying)
        record(PageHistory::Entry::Kind::Web, address);
}

void HistoryNavigator::webAddressChanged(const QString& address)
{
    // A book page shown meanwhile (a step back from a web page still loading) keeps its place.
    const PageHistory::Entry* now = m_history.current();
    if (!m_replaying && now && now->kind == PageHistory::Entry::Kind::Web)
        m_history.replaceCurrentAddress(address);
}

void HistoryNavigator::record(PageHistory::Entry::Kind kind, const QString& address)
{
    keepScrollOfCurrent();
    m_history.visit(kind, address);
    emit changed();
}

// Read while the old document still shows: the view starts the new one only from its event loop.
void HistoryNavigator::keepScrollOfCurrent()
{
    const PageHistory::Entry* now = m_history.current();
    if (!now)
        return;
    // The answer may come late, so a QPointer checks the navigator still exists, and the entry is
    // found again by id.
    m_view.readScroll([self = QPointer<HistoryNavigator>(this), id = now->id](QPoint scroll) {
        if (self)
            self->m_history.setScroll(id, scroll);
    });
}

void HistoryNavigator::step(int direction)
{
    const PageHistory::Entry* target = m_history.neighbour(direction);
    if (!target)
        return;
    // Copied, so the address and scroll stay at hand while the page is shown and the history
    // moves.
    const PageHistory::Entry entry = *target;
    keepScrollOfCurrent();
    {
        m_replaying = true;
        // Clears the flag even when showing throws; move() below is then skipped, so the history
        // stays where it was.
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{m_replaying};
        if (entry.kind == PageHistory::Entry::Kind::Page)
            m_pages.showPage(entry.address);
        else
            m_view.showWebAddress(entry.address);
    }
    m_history.move(direction);
    m_view.scrollNextLoadTo(entry.scroll);
    emit changed();
}

} // namespace kvq
