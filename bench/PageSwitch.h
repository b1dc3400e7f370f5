#pragma once

// A page switch as a reader makes it: a click on a link in a 20 KB page with three JPEG pictures,
// until the next page and its pictures have loaded. Shared by the benchmarks that measure one.

#include "core/package/Package.h"
#include "core/package/Resources.h"
#include "core/platform/ErrorReporter.h"
#include "core/state/ReadingState.h"
#include "core/viewer/NavigationHandler.h"
#include "shell/platform/DesktopServices.h"
#include "shell/web/ResSchemeHandler.h"
#include "shell/web/WebViewAdapter.h"

#include <QString>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <vector>

namespace kvq::bench {

// Writes a book of two pages that link to each other, "P1" and "P2", each of about 20 KB with three
// pictures, to `bookPath`; and the same pages and pictures as files into `folder` (p1.html,
// p2.html, im010.jpg, ...), linking by file name, for a bare view to follow.
void writeTwoPageBook(const QString& bookPath, const QString& folder);

// The page viewer as the main window wires it, over the book that writeTwoPageBook wrote.
class ViewerPageSwitch {
public:
    explicit ViewerPageSwitch(const QString& bookPath);

    // Shows the view and its first page as the show phase does; false if it did not load.
    bool showFirstPage();
    // Clicks the link to `nextPage` and waits until it has loaded; microseconds.
    double clickNext(int nextPage);

private:
    class PrintingReporter : public ErrorReporter {
    public:
        void report(const QString& text) override;
    };

    QString m_bookPath;
    Package m_package;
    Resources m_resources;
    QWebEngineView m_view;
    PrintingReporter m_reporter;
    DesktopServices m_desktop;
    ResSchemeHandler m_res;
    WebViewAdapter m_adapter;
    ReadingState m_reading;
    NavigationHandler m_handler;
};

// Clicks the page's link and waits until the next page and its pictures have loaded, as the page's
// own load event reports it; microseconds. Ends the program if the page does not load.
double clickNext(QWebEnginePage* page, int nextPage, const char* side);
bool waitLoaded(QWebEnginePage* page);

} // namespace kvq::bench
