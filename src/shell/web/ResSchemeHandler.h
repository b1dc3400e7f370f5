#pragma once

#include "core/viewer/PageRules.h"

#include <QString>
#include <QWebEngineUrlSchemeHandler>

namespace kvq {

class Package;

// Serves pagerules::resourceAddress(the book's path, name) from the book's own package (pages and pictures,
// type 23), with the content type of the bytes. An address that names any other file gets nothing,
// so a page cannot read files through the scheme.
class ResSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr const char* scheme = pagerules::ResourceScheme;

    // `executablePath` is the book file the package was read from, as the addresses name it.
    ResSchemeHandler(const Package& package, QString executablePath, QObject* parent = nullptr);

    // The viewer's schemes must be known before the application object exists: main() calls this
    // first. Registers the resource scheme and the page view's internal document scheme.
    static void registerSchemes();

    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // The content type that the bytes' first bytes call for; HTML when none fits.
    static QByteArray contentType(QByteArrayView bytes);

private:
    void serve(QWebEngineUrlRequestJob* job);

    const Package& m_package;
    QString m_executablePath;
};

} // namespace kvq
