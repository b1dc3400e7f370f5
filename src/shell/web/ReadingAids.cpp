#include "shell/web/ReadingAids.h"

#include "core/viewer/HistoryNavigator.h"
#include "core/viewer/PageZoom.h"
#include "shell/web/FindBar.h"
#include "shell/web/PageInput.h"
#include "shell/web/WebViewAdapter.h"

#include <QScopeGuard>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace kvq {

ReadingAids::ReadingAids(QWebEngineView& view, WebViewAdapter& adapter, NavigationHandler& pages,
                         QObject* parent)
    : QObject(parent), m_view(view), m_adapter(adapter),
      m_history(std::make_unique<HistoryNavigator>(pages, adapter)),
      m_input(new PageInput(view, adapter, this)), m_findBar(new FindBar(view, adapter))
{
    connect(&adapter, &WebViewAdapter::webPageRequested, m_history.get(),
            &HistoryNavigator::webPageRequested);
    connect(&adapter, &WebViewAdapter::webAddressChanged, m_history.get(),
            &HistoryNavigator::webAddressChanged);
    connect(m_history.get(), &HistoryNavigator::changed, this,
            [this] { emit stepsChanged(canGoBack(), canGoForward()); });
}

ReadingAids::~ReadingAids() = default;

void ReadingAids::startZoom(StoredChoices& store, const QString& editionId)
{
    m_zoom = std::make_unique<PageZoom>(store, editionId);
    m_adapter.setZoomPercent(m_zoom->percent());
    emit zoomChanged(m_zoom->percent());
}

int ReadingAids::zoomPercent() const
{
    return m_zoom ? m_zoom->percent() : PageZoom::Normal;
}

void ReadingAids::back()
{
    if (canGoBack())
        keyboardToPageAfterStep();
    m_history->back();
}

void ReadingAids::forward()
{
    if (canGoForward())
        keyboardToPageAfterStep();
    m_history->forward();
}

// A step is taken from the keyboard, the page menu or the mouse's side buttons, and the reader goes
// on reading with the keys: the page the step shows has the keyboard, as soon as it has loaded. A
// web page comes in a drawing surface of its own, which has no focus until it is given it.
void ReadingAids::keyboardToPageAfterStep()
{
    auto* connection = new QMetaObject::Connection;
    *connection = connect(m_adapter.page(), &QWebEnginePage::loadFinished, this, [this, connection] {
        disconnect(*connection);
        delete connection;
        if (m_view.window()->isActiveWindow())
            m_view.setFocus(Qt::OtherFocusReason);
    });
}

bool ReadingAids::canGoBack() const
{
    return m_history->canGoBack();
}

bool ReadingAids::canGoForward() const
{
    return m_history->canGoForward();
}

void ReadingAids::openFind()
{
    m_findBar->open();
}

void ReadingAids::zoomIn()
{
    zoom(&PageZoom::zoomIn);
}

void ReadingAids::zoomOut()
{
    zoom(&PageZoom::zoomOut);
}

void ReadingAids::zoomReset()
{
    zoom(&PageZoom::reset);
}

// The page takes the new size even when the store refuses it.
void ReadingAids::zoom(int (PageZoom::*change)())
{
    if (!m_zoom)
        return; // a book without an edition identifier keeps no zoom
    const auto apply = qScopeGuard([this] {
        m_adapter.setZoomPercent(m_zoom->percent());
        emit zoomChanged(m_zoom->percent());
    });
    (m_zoom.get()->*change)();
}

} // namespace kvq
