/*
 * Keeps a browser-like list of visited pages and web addresses with one current index: visit cuts
 * off everything after the current entry before appending, move only shifts the index, and
 * setScroll finds entries by an id that is handed out once and never reused.
 */
#include "core/viewer/PageHistory.h"

namespace kvq {

namespace {

bool samePlace(const PageHistory::Entry& entry, PageHistory::Entry::Kind kind, const QString& address)
{
    if (entry.kind != kind)
        return false;
    // Page names are looked up without regard to letter case; web addresses are taken as they are.
    const Qt::CaseSensitivity cs =
        kind == PageHistory::Entry::Kind::Page ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return entry.address.compare(address, cs) == 0;
}

} // namespace

void PageHistory::visit(Entry::Kind kind, const QString& address)
{
    // Revisiting the current place, such as "P5" while at "p5", leaves the history untouched, so
    // the entries ahead are kept.
    if (const Entry* now = current(); now && samePlace(*now, kind, address))
        return;
    // From A B C with A current, a visit to D drops B and C and leaves A D with D current; on an
    // empty history nothing is erased.
    m_entries.erase(m_entries.begin() + (m_current + 1), m_entries.end());
    m_entries.push_back(Entry{kind, address, QPoint(), m_nextId++});
    m_current = qsizetype(m_entries.size()) - 1;
}

void PageHistory::replaceCurrentAddress(const QString& address)
{
    if (m_current >= 0)
        m_entries[size_t(m_current)].address = address;
}

const PageHistory::Entry* PageHistory::current() const
{
    return m_current >= 0 ? &m_entries[size_t(m_current)] : nullptr;
}

const PageHistory::Entry* PageHistory::neighbour(int step) const
{
    const qsizetype at = m_current + step;
    if (m_current < 0 || at < 0 || at >= qsizetype(m_entries.size()))
        return nullptr;
    return &m_entries[size_t(at)];
}

void PageHistory::move(int step)
{
    if (neighbour(step))
        m_current += step;
}

// Entries are matched by id rather than position, since later visits may have erased or shifted
// them.
void PageHistory::setScroll(quint64 id, QPoint scroll)
{
    for (Entry& entry : m_entries) {
        if (entry.id == id)
            entry.scroll = scroll;
    }
}

} // namespace kvq
