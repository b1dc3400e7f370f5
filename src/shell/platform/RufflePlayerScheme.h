#pragma once

#include <QByteArray>
#include <QWebEngineUrlSchemeHandler>

namespace kvq::platform {

// Serves the video player's page to its web view under the scheme "kvqplayer": the player's own
// files, built into the shell, at kvqplayer://ruffle/<name>, and the one movie it was handed at
// kvqplayer://movie/<anything>. Nothing else is reachable through it.
class RufflePlayerScheme : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr char Scheme[] = "kvqplayer";
    // Must run before the first web engine object exists.
    static void registerScheme();

    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void setMovie(QByteArray movie) { m_movie = std::move(movie); }
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    void serve(QWebEngineUrlRequestJob* job);

    QByteArray m_movie;
};

} // namespace kvq::platform
