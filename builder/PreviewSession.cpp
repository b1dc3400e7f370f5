#include "PreviewSession.h"

#include "BuildRun.h"
#include "EditionFolder.h"
#include "PreviewWindows.h"
#include "core/package/Cp1251.h"
#include "core/platform/Error.h"
#include "core/platform/ShellFolders.h"
#include "core/state/StoredChoices.h"
#include "core/viewer/NamePlaceholder.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace kvq::builder {

namespace {

constexpr int SettleMs = 120;
// How long the running book has to say where its reader is before a restart.
constexpr qint64 AnswerWithinMs = 2000;
// How long a book just started has to connect before a change is taken for one that needs a restart.
constexpr int ConnectWithinMs = 5000;
constexpr int CloseWithinMs = 10000;
constexpr int AskAgainMs = 250;

// A page's title as the engine reports it: the text of <title> with the reader's name in place of
// the placeholder, character references decoded, blanks collapsed.
QString pageTitle(const QByteArray& stored, const QString& readerName)
{
    const qsizetype nul = stored.indexOf('\0');
    const QString text = replaceReaderName(cp1251::decode(nul >= 0 ? stored.first(nul) : stored), readerName);
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const auto m = title.match(text);
    if (!m.hasMatch())
        return {};
    QString decoded = m.captured(1);
    static const QRegularExpression reference(QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
    static const QHash<QString, QString> named = {{"amp", "&"},
                                                  {"lt", "<"},
                                                  {"gt", ">"},
                                                  {"quot", "\""},
                                                  {"apos", "'"},
                                                  {"nbsp", QString(QChar(0xA0))},
                                                  {"mdash", QString(QChar(0x2014))},
                                                  {"laquo", QString(QChar(0xAB))},
                                                  {"raquo", QString(QChar(0xBB))}};
    QString out;
    qsizetype from = 0;
    for (auto it = reference.globalMatch(decoded); it.hasNext();) {
        const auto r = it.next();
        out += QStringView(decoded).sliced(from, r.capturedStart() - from);
        const QString name = r.captured(1);
        if (name.startsWith(u"#x"))
            out += QChar(char16_t(name.mid(2).toUInt(nullptr, 16)));
        else if (name.startsWith(u'#'))
            out += QChar(char16_t(name.mid(1).toUInt()));
        else
            out += named.value(name, r.captured(0));
        from = r.capturedEnd();
    }
    out += QStringView(decoded).sliced(from);
    // The engine collapses ASCII blanks only; a no-break space stays.
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r\\n\\f]+"));
    return out.replace(blanks, QStringLiteral(" ")).trimmed();
}

} // namespace

PreviewSession::PreviewSession(Options options, Console& console, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_console(console),
      m_inspector(PageInspector::freePort())
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &PreviewSession::rebuild);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &PreviewSession::folderChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &PreviewSession::folderChanged);
}

PreviewSession::~PreviewSession()
{
    stop();
}

bool PreviewSession::start()
{
    if (!m_place.isValid() || !QDir(m_place.path()).mkpath(QStringLiteral("config")) ||
        !QDir(m_place.path()).mkpath(QStringLiteral("data"))) {
        m_console.err << "kavquill-build: cannot make a temporary place for the preview\n";
        return false;
    }
    // The running book connects here to hear of rebuilds; the place is the author's alone.
    m_channel.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_channel, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_channel.nextPendingConnection()) {
            if (m_peer)
                m_peer->deleteLater();
            m_peer = peer;
        }
    });
    if (!m_channel.listen(m_place.filePath(QStringLiteral("preview.sock"))))
        m_console.err << "kavquill-build: the preview cannot reload pages in place ("
                      << m_channel.errorString() << "); it reopens the book on every change\n";
    m_console.out << "previewing " << m_options.editionPath
                  << " (stop with Ctrl+C); its book, reader settings "
                  << "and the shell's log are kept in " << m_place.path() << "\n"
                  << "inspect the shown page at " << m_inspector.address() << "\n";
    m_console.out.flush();
    watchFolder();
    rebuild();
    return true;
}

void PreviewSession::stop()
{
    m_settle.stop();
    m_watcher.removePaths(m_watcher.files() + m_watcher.directories());
    closeBook();
}

void PreviewSession::folderChanged()
{
    m_settle.start(); // restarted by every write until the folder is quiet
}

void PreviewSession::watchFolder()
{
    if (!m_watcher.directories().contains(m_options.editionPath))
        m_watcher.addPath(m_options.editionPath);
    // Files replaced on save (written to a new file and renamed) must be watched again.
    const QStringList watched = m_watcher.files();
    for (const QFileInfo& file : QDir(m_options.editionPath).entryInfoList(QDir::Files)) {
        if (!watched.contains(file.filePath()))
            m_watcher.addPath(file.filePath());
    }
}

// What the folder holds: every file's name, size and time of change.
QString PreviewSession::fingerprint() const
{
    QString print;
    for (const QFileInfo& file : QDir(m_options.editionPath).entryInfoList(QDir::Files, QDir::Name)) {
        print += QStringLiteral("%1 %2 %3\n")
                     .arg(file.fileName())
                     .arg(file.size())
                     .arg(file.lastModified().toMSecsSinceEpoch());
    }
    return print;
}

QString PreviewSession::bookPath() const
{
    return m_place.filePath(QStringLiteral("book"));
}

void PreviewSession::rebuild()
{
    watchFolder();
    const QString now = fingerprint();
    if (now == m_builtFolder)
        return; // a save that changed nothing, or the build's own edition.id
    const bool first = m_builtFolder.isNull();
    m_builtFolder = now;
    if (!first) {
        m_console.out << "\n== " << QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))
                      << " a change in " << m_options.editionPath << ": checking and rebuilding\n";
        m_console.out.flush();
    }

    BuildRequest request;
    request.editionPath = m_options.editionPath;
    request.bookPath = bookPath();
    request.shellPath = m_options.shellPath;
    request.playerPath = m_options.playerPath;
    request.strict = m_options.strict;
    BuildOutcome outcome;
    try {
        outcome = buildEdition(request, m_console);
    } catch (const Error& e) {
        m_console.err << "kavquill-build: " << e.text() << "\n";
    }
    m_builtFolder = fingerprint(); // with the edition.id a first build may have written
    if (!outcome.written) {
        m_console.out << (m_shell ? "not rebuilt: the preview keeps showing the last good book\n"
                                  : "not built: the preview opens once the edition passes its checks\n");
        m_console.out.flush();
        return;
    }
    m_editionId = outcome.editionId;

    const QString start = startFingerprint();
    // Pages and pictures the running book reads again in place, at the place the author reads;
    // the rest it reads at its start only.
    if (m_shell && start == m_builtStart && reloadInPlace()) {
        m_console.out << "rebuilt: reloaded in place (pid " << m_shell->processId() << ")\n";
        m_console.out.flush();
        return;
    }
    m_builtStart = start;
    const bool reopening = m_shell != nullptr;
    QString page;
    QPoint scroll;
    if (const auto place = reopening ? askPlace() : std::nullopt) {
        page = place->first;
        scroll = place->second;
    } else if (reopening) {
        // A book that cannot say (it is still starting) is where it was opened.
        page = shownPage();
        scroll = m_openedAt;
    }
    closeBook();
    openBook(page, reopening, scroll);
}

std::optional<std::pair<QString, QPoint>> PreviewSession::askPlace()
{
    if (!m_peer || m_peer->state() != QLocalSocket::ConnectedState)
        return std::nullopt;
    m_peer->readAll(); // nothing said before the question is its answer
    m_peer->write("where\n");
    m_peer->flush();
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    while (!said.contains('\n') && clock.elapsed() < AnswerWithinMs) {
        if (!m_peer->waitForReadyRead(int(AnswerWithinMs - clock.elapsed())))
            break;
        said += m_peer->readAll();
    }
    static const QRegularExpression answer(QStringLiteral("^at (P[1-9][0-9]*) (-?\\d+) (-?\\d+)$"));
    const auto m = answer.match(QString::fromUtf8(said.left(said.indexOf('\n'))).trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return std::pair{m.captured(1), QPoint(m.captured(2).toInt(), m.captured(3).toInt())};
}

QString PreviewSession::startFingerprint() const
{
    const EditionFolder folder = EditionFolder::scan(m_options.editionPath);
    QList<QFileInfo> files(folder.storageFiles.cbegin(), folder.storageFiles.cend());
    for (const auto& file : {folder.settings, folder.advertBlock, folder.editionIdFile}) {
        if (file)
            files.append(*file);
    }
    QString print;
    for (const QFileInfo& file : files) {
        print += QStringLiteral("%1 %2 %3\n")
                     .arg(file.fileName())
                     .arg(file.size())
                     .arg(file.lastModified().toMSecsSinceEpoch());
    }
    return print;
}

bool PreviewSession::reloadInPlace()
{
    // A book just started may not have connected yet: it does so before its window shows.
    if (!m_peer && m_channel.waitForNewConnection(ConnectWithinMs)) {
        while (QLocalSocket* peer = m_channel.nextPendingConnection())
            m_peer = peer;
    }
    if (!m_peer || m_peer->state() != QLocalSocket::ConnectedState)
        return false;
    m_peer->write("reload\n");
    return m_peer->flush() || m_peer->bytesToWrite() == 0;
}

// The page the running preview shows, told by its title among the running book's pages.
QString PreviewSession::shownPage() const
{
    const std::optional<QString> title = m_inspector.shownTitle();
    return title ? m_pages.value(*title) : QString();
}

// Where the preview's shell keeps its reader settings: where the shell keeps them for the author, the
// preview's config folder taking the place of the author's.
QString PreviewSession::previewSettingsFile() const
{
    const QString ownConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return m_place.filePath(QStringLiteral("config/") +
                            QDir(ownConfig).relativeFilePath(platform::readerSettingsFile()));
}

void PreviewSession::readPageTitles()
{
    m_pages.clear();
    QSettings store(previewSettingsFile(), QSettings::IniFormat);
    const QString readerName = StoredChoices(store).readReaderName().readerName;
    const EditionFolder folder = EditionFolder::scan(m_options.editionPath);
    for (auto it = folder.pages.cbegin(); it != folder.pages.cend(); ++it) {
        QFile file(it.value().filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString title = pageTitle(file.readAll(), readerName);
        // Pages that share a title cannot be told apart; the first of them stands for all.
        if (!title.isEmpty() && !m_pages.contains(title))
            m_pages.insert(title, QStringLiteral("P%1").arg(it.key()));
    }
}

// The preview's own reader settings: the author's reader name, so no name dialog interrupts each
// reopening, and the start page to open on.
QString PreviewSession::prepareReaderSettings(const QString& startPage)
{
    QSettings store(previewSettingsFile(), QSettings::IniFormat);
    StoredChoices preview(store);
    if (preview.readReaderName().firstRun) {
        // The author's own settings are only read.
        QSettings own(platform::readerSettingsFile(), QSettings::IniFormat);
        preview.saveReaderName(StoredChoices(own).readReaderName().readerName);
    }
    if (startPage.isEmpty())
        return preview.settleStartPage(m_editionId); // as the book itself will find it
    preview.storeBookmark(m_editionId, startPage);
    return startPage;
}

void PreviewSession::openBook(const QString& startPage, bool reopening, QPoint scroll)
{
    m_openedAt = scroll;
    if (m_peer)
        m_peer->deleteLater(); // the next book connects anew
    m_peer = nullptr;
    QString page = startPage;
    try {
        page = prepareReaderSettings(startPage);
    } catch (const Error& e) {
        m_console.err << "kavquill-build: " << e.text() << "\n";
    }
    readPageTitles(); // now with the reader's name the pages will show

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_place.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_place.filePath(QStringLiteral("data")));
    if (m_channel.isListening())
        environment.insert(QStringLiteral("KVQ_PREVIEW_CHANNEL"), m_channel.fullServerName());
    environment.remove(QStringLiteral("KVQ_PREVIEW_SCROLL"));
    if (!scroll.isNull())
        environment.insert(QStringLiteral("KVQ_PREVIEW_SCROLL"),
                           QStringLiteral("%1,%2").arg(scroll.x()).arg(scroll.y()));
    environment.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"),
                       QStringLiteral("127.0.0.1:%1").arg(m_inspector.port()));
    // On X the preview's windows can be asked to close as a reader closes them.
    if (environment.contains(QStringLiteral("DISPLAY")) &&
        !environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    m_shell = new QProcess(this);
    m_shell->setProcessEnvironment(environment);
    m_shell->setProgram(bookPath());
    m_shell->setStandardOutputFile(m_place.filePath(QStringLiteral("shell.log")), QIODevice::Append);
    m_shell->setStandardErrorFile(m_place.filePath(QStringLiteral("shell.log")), QIODevice::Append);
    connect(m_shell, &QProcess::finished, this, [this](int exitCode) { shellEnded(exitCode); });
    m_shell->start();
    if (!m_shell->waitForStarted()) {
        m_console.err << "kavquill-build: cannot start " << bookPath() << ": " << m_shell->errorString()
                      << "\n";
        m_shell->deleteLater();
        m_shell = nullptr;
        return;
    }
    m_console.out << (reopening ? "rebuilt: reopened" : "opened") << " on " << page << " (pid "
                  << m_shell->processId() << ")\n";
    m_console.out.flush();
}

void PreviewSession::closeBook()
{
    if (!m_shell)
        return;
    QProcess* shell = m_shell;
    m_closing = true;
    // Asked again while it runs: a message box of the book takes the first request for itself.
    for (int waited = 0; shell->state() != QProcess::NotRunning && waited < CloseWithinMs;
         waited += AskAgainMs) {
        if (!askWindowsToClose(shell->processId()) && waited == 0)
            shell->terminate(); // no window to ask (no X display): the plain stop signal
        shell->waitForFinished(AskAgainMs);
    }
    if (shell->state() != QProcess::NotRunning) {
        m_console.err << "kavquill-build: the preview did not close within " << CloseWithinMs / 1000
                      << " s; stopped it\n";
        shell->kill();
        shell->waitForFinished();
    }
    m_closing = false;
    m_shell = nullptr;
    shell->deleteLater();
}

void PreviewSession::shellEnded(int exitCode)
{
    if (m_closing || !m_shell)
        return;
    m_console.out << "the preview was closed (exit " << exitCode
                  << "); it opens again after the next change\n";
    // Its own last words say why, when it ended on its own: the log stays in the place until the end.
    if (exitCode != 0 || m_shell->exitStatus() != QProcess::NormalExit) {
        QFile log(m_place.filePath(QStringLiteral("shell.log")));
        if (log.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
            m_console.out << "the book's last words (" << log.fileName() << "):\n";
            for (const QString& line : lines.mid(std::max<qsizetype>(0, lines.size() - 5)))
                m_console.out << "  " << line << "\n";
        }
    }
    m_console.out.flush();
    m_shell->deleteLater();
    m_shell = nullptr;
}

} // namespace kvq::builder
