/*
 * Keeps one edition's page zoom: read once from StoredChoices, moved along the fixed step table or
 * back to Normal, and written back under the edition's id on each change.
 */
#include "core/viewer/PageZoom.h"

#include "core/state/StoredChoices.h"

#include <algorithm>
#include <array>

namespace kvq {

namespace {
constexpr std::array<int, 13> steps = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
} // namespace

PageZoom::PageZoom(StoredChoices& store, QString editionId)
    : m_store(store), m_editionId(std::move(editionId))
{
    m_percent = m_store.readZoom(m_editionId, Smallest, Largest).value_or(Normal);
}

int PageZoom::stepUp(int percent)
{
    // First step strictly above: 110 gives 125, and 300 or more stays 300.
    const auto next = std::upper_bound(steps.begin(), steps.end(), percent);
    return next == steps.end() ? steps.back() : *next;
}

int PageZoom::stepDown(int percent)
{
    // Last step strictly below: 105 and 110 both give 100; 50 or less stays 50.
    const auto notBelow = std::lower_bound(steps.begin(), steps.end(), percent);
    return notBelow == steps.begin() ? steps.front() : *(notBelow - 1);
}

int PageZoom::zoomIn()
{
    return set(stepUp(m_percent));
}

int PageZoom::zoomOut()
{
    return set(stepDown(m_percent));
}

int PageZoom::reset()
{
    return set(Normal);
}

int PageZoom::set(int percent)
{
    if (percent == m_percent)
        return m_percent;
    m_percent = percent;
    m_store.storeZoom(m_editionId, percent);
    return m_percent;
}

} // namespace kvq
