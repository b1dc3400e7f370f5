#pragma once

#include <QObject>
#include <QPointer>

class QWebEngineView;

namespace kvq {

// The widget a view's page is drawn into, which takes the reader's mouse and keys. The engine makes
// it when the page first shows and may replace it; this keeps `filter` installed on the one in use.
class ViewSurface : public QObject {
    Q_OBJECT
public:
    ViewSurface(QWebEngineView& view, QObject& filter);

    QObject* current() const { return m_surface; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<QWebEngineView> m_view;
    QObject& m_filter;
    QPointer<QObject> m_surface;
};

} // namespace kvq
