// Process start to the start page loaded: the book against a bare QWebEngineView loading the same
// rendered page and pictures from files. Each mode exits as soon as its page has loaded, so that
// timing the whole process (bench/start_page_bench.sh, with farm-bench) times exactly that.
//   start_page_bench prepare BOOK DIR   write the start page as the book renders it, and its pictures
//   start_page_bench shell BOOK         run the book in this process, exit when its start page loaded
//   start_page_bench bare DIR           load DIR/p1.html in a bare view, exit when it loaded

#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/windows/MainWindow.h"
#include "core/package/Package.h"
#include "core/package/Resources.h"
#include "shell/platform/WebEngineSetup.h"
#include "shell/web/DocumentSchemeHandler.h"
#include "core/viewer/PageRenderer.h"
#include "shell/web/ResSchemeHandler.h"

#include <QDir>
#include <QFile>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>

using namespace kvq;

namespace {

int prepare(const QString& bookPath, const QString& dirPath)
{
    const Package package = Package::open(bookPath);
    QDir().mkpath(dirPath);
    // Addresses of the pictures become file addresses of the same names in DIR.
    QString page = PageRenderer(QStringLiteral("Анна"), dirPath).render(Resources(package).pageBytes("P1"));
    page.replace(QStringLiteral("res://"), QStringLiteral("file://"));
    QFile out(dirPath + QStringLiteral("/p1.html"));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(page.toUtf8());
    for (const PackageEntry& entry : package.entries()) {
        if (!entry.type.isNumber() || entry.name.startsWith(u'P'))
            continue;
        for (const QString& name : {entry.name.toLower(), entry.name}) {
            QFile picture(dirPath + u'/' + name);
            const QByteArrayView bytes = package.data(entry);
            if (!picture.open(QIODevice::WriteOnly) ||
                picture.write(bytes.data(), bytes.size()) != bytes.size())
                return 1;
        }
    }
    return 0;
}

[[noreturn]] void loaded()
{
    std::fflush(stdout);
    std::_Exit(0); // the figure ends here; tearing the engine down is no part of it
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: start_page_bench prepare BOOK DIR | shell BOOK | bare DIR\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    platform::prepareWebEngine();
    ResSchemeHandler::registerSchemes();
    ShellApplication app(argc, argv);
    if (mode == u"prepare")
        return argc > 3 ? prepare(path, QString::fromLocal8Bit(argv[3])) : 2;

    if (mode == u"bare") {
        QWebEngineView view;
        QObject::connect(&view, &QWebEngineView::loadFinished, [](bool ok) {
            if (ok)
                loaded();
        });
        view.resize(1280, 900);
        view.show();
        view.load(QUrl::fromLocalFile(path + QStringLiteral("/p1.html")));
        return app.exec();
    }

    Shell shell(app, path);
    auto* view = shell.mainWindow().findChild<QWebEngineView*>(QStringLiteral("wb"));
    QObject::connect(view, &QWebEngineView::loadFinished, [view](bool ok) {
        if (ok && view->url().scheme() == QLatin1String(DocumentSchemeHandler::scheme))
            loaded();
    });
    shell.show();
    return app.exec();
}
