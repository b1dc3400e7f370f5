// A bare web view loading DIR/p1.html, the reference of start_page_bench: it marks the same two
// moments of its start as the book does (its first window, its page complete with its pictures).
//   start_page_bare DIR

#include "shell/web/StartTiming.h"

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: start_page_bare DIR\n");
        return 2;
    }
    // As the book does: the engine's sandbox refuses to start as root.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    kvq::StartTiming::watchWhenAsked();
    QWebEngineView view;
    view.resize(1280, 900);
    view.show();
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/p1.html")));
    return app.exec();
}
