/*
 * Each setter stores its value through assign and emits the matching change signal only when the
 * value actually differed, so setting the same value again stays silent.
 */
#include "core/state/ReadingState.h"

namespace kvq {

namespace {
// Stores the value and tells whether it differed from the one held.
template <typename T> bool assign(T& held, const T& value)
{
    // Compared with ==, so QString values match by content and an equal page set twice emits
    // nothing.
    if (held == value)
        return false;
    held = value;
    return true;
}
} // namespace

void ReadingState::setReaderName(const QString& name)
{
    if (assign(m_readerName, name))
        emit readerNameChanged(m_readerName);
}

void ReadingState::setFirstRun(bool firstRun)
{
    if (assign(m_firstRun, firstRun))
        emit firstRunChanged(m_firstRun);
}

void ReadingState::setStartPage(const QString& page)
{
    if (assign(m_startPage, page))
        emit startPageChanged(m_startPage);
}

void ReadingState::setBookmarkPage(const QString& page)
{
    if (assign(m_bookmarkPage, page))
        emit bookmarkPageChanged(m_bookmarkPage);
}

void ReadingState::setPageLoaded(bool loaded)
{
    if (assign(m_pageLoaded, loaded))
        emit pageLoadedChanged(m_pageLoaded);
}

} // namespace kvq
