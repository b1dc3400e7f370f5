#pragma once

#include <QObject>
#include <QPointer>

class QWebEngineView;

namespace kvq {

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
    void watchSurface();
    bool mouseButton(QEvent* event);

    QPointer<QWebEngineView> m_view;
    WebViewAdapter& m_adapter;
    // The engine draws into a child widget of the view, which it may replace.
    QPointer<QObject> m_surface;
    int m_wheelAngle = 0;
};

} // namespace kvq
