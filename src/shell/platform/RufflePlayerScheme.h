#pragma once

#include <QByteArray>
#include <QWebEngineUrlSchemeHandler>

namespace kvq {
class PlayerFiles;
}

namespace kvq::platform {

// Serves the video player's page to its web view under the scheme "kvqplayer": the shell's own
// player page and the player's files the book carries, at kvqplayer://ruffle/<name>, and the one
// movie it was handed at kvqplayer://movie/<anything>. Nothing else is reachable through it.
class RufflePlayerScheme : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr char Scheme[] = "kvqplayer";
    // Must run before the first web engine object exists.
    static void registerScheme();

    RufflePlayerScheme(const PlayerFiles& files, QObject* parent = nullptr)
        : QWebEngineUrlSchemeHandler(parent), m_files(files)
    {
    }

    void setMovie(QByteArray movie) { m_movie = std::move(movie); }
    void requestStarted(QWebEngineUrlRequestJob* job) override;
    // The reader's message for the first player file that could not be served, empty while every
    // one could. The book's files do not change while it runs: a file that failed fails again.
    const QString& failure() const { return m_failure; }

private:
    void serve(QWebEngineUrlRequestJob* job);
    void refuse(QWebEngineUrlRequestJob* job, const QString& failure);
    void inflateAndReply(QWebEngineUrlRequestJob* job, const QString& name, QByteArray stored);

    const PlayerFiles& m_files;
    QByteArray m_movie;
    QString m_failure;
};

} // namespace kvq::platform
