#pragma once

#include <QObject>

class QWebEngineView;

namespace kvq {

class ViewSurface;
class WebViewAdapter;

// What the reader does with the mouse and keys in the page that the engine itself would take
// otherwise or never see: the mouse's back and forward buttons, Ctrl with the wheel, and Backspace
// where it types nothing (outside text fields, where it keeps deleting).
class PageInput : public QObject {
    Q_OBJECT
public:
    PageInput(QWebEngineView& view, WebViewAdapter& adapter, QObject* parent = nullptr);

signals:
    void backRequested();
    void forwardRequested();
    void zoomInRequested();
    void zoomOutRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mouseButton(QEvent* event);

    WebViewAdapter& m_adapter;
    ViewSurface* m_surface;
    int m_wheelAngle = 0;
};

} // namespace kvq
