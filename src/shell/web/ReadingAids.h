#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QWebEngineView;

namespace kvq {

class FindBar;
class HistoryNavigator;
class NavigationHandler;
class PageInput;
class PageZoom;
class StoredChoices;
class WebViewAdapter;

// What a reader expects of any book viewer besides its pages: back and forward through the pages
// and web pages seen in this run, finding a word in the page, and a zoom each edition keeps. The
// commands raise what their steps raise; the window reaches them through its guarded path.
class ReadingAids : public QObject {
    Q_OBJECT
public:
    ReadingAids(QWebEngineView& view, WebViewAdapter& adapter, NavigationHandler& pages,
                QObject* parent = nullptr);
    ~ReadingAids() override;

    // The edition's zoom from the settings store, applied to the page now and to every later one.
    void startZoom(StoredChoices& store, const QString& editionId);

    void back();
    void forward();
    void openFind();
    void zoomIn();
    void zoomOut();
    void zoomReset();

    // The page's zoom in per cent.
    int zoomPercent() const;
    bool canGoBack() const;
    bool canGoForward() const;
    PageInput& input() const { return *m_input; }
    FindBar& findBar() const { return *m_findBar; }
    const HistoryNavigator& history() const { return *m_history; }

signals:
    // Whether there is anywhere to go back or forward to may have changed.
    void stepsChanged(bool canGoBack, bool canGoForward);
    void zoomChanged(int percent);

private:
    void zoom(int (PageZoom::*change)());
    void keyboardToPageAfterStep();

    QWebEngineView& m_view;
    WebViewAdapter& m_adapter;
    std::unique_ptr<HistoryNavigator> m_history;
    std::unique_ptr<PageZoom> m_zoom;
    PageInput* m_input = nullptr;
    FindBar* m_findBar = nullptr;
};

} // namespace kvq
