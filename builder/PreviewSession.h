#pragma once

#include "Console.h"
#include "PageInspector.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>
#include <utility>

namespace kvq::builder {

// Previews an edition while it is written: builds it into a temporary place, opens the book, and on
// every saved change in the folder checks it, rebuilds it and opens it again on the page the author
// was reading, the old run closed the way a reader closes it. The preview keeps its own reader
// settings and working files in the temporary place, so the author's own are never touched.
class PreviewSession : public QObject {
    Q_OBJECT

public:
    struct Options {
        QString editionPath;
        QString shellPath;  // as found by findShell
        QString playerPath; // as found by findPlayer
        bool strict = false;
    };

    PreviewSession(Options options, Console& console, QObject* parent = nullptr);
    ~PreviewSession() override;

    // The first build and, when it passes, the book opened. False when the temporary place cannot
    // be made; a build that fails its checks waits for the next change.
    bool start();

    // Closes the preview; the temporary place goes with the session.
    void stop();

private:
    void folderChanged();
    void rebuild();
    void watchFolder();
    QString fingerprint() const;
    QString bookPath() const;
    QString shownPage() const;
    QString previewSettingsFile() const;
    void readPageTitles();
    // Returns the page the book will open on.
    QString prepareReaderSettings(const QString& startPage);
    void openBook(const QString& startPage, bool reopening, QPoint scroll = {});
    void closeBook();
    void shellEnded(int exitCode);
    // What the running book reads only at its start: a change there needs a new run.
    QString startFingerprint() const;
    // Tells the running book to read its pages again from the rebuilt file; false when it cannot
    // be told (no book, or it has not connected yet).
    bool reloadInPlace();
    // Where the running book's reader is: the page and its scroll position, as the book says it.
    std::optional<std::pair<QString, QPoint>> askPlace();

    Options m_options;
    Console& m_console;
    QTemporaryDir m_place;
    QFileSystemWatcher m_watcher;
    QTimer m_settle; // waits for a save made of several writes to end
    QProcess* m_shell = nullptr;
    bool m_closing = false;
    PageInspector m_inspector;
    QString m_editionId;
    QString m_builtFolder;           // the folder as the last build saw it
    QString m_builtStart;            // the start-only files as the running book's build saw them
    QLocalServer m_channel;          // the running book's ear: a socket in the preview's own place
    QPointer<QLocalSocket> m_peer;   // the running book, once it has connected
    QPoint m_openedAt;               // the scroll position the running book was opened at
    QHash<QString, QString> m_pages; // title of each page of the running book -> its page name
};

} // namespace kvq::builder
