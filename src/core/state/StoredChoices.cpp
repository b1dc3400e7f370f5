#include "core/state/StoredChoices.h"

#include "core/platform/Error.h"
#include "core/platform/FileErrorReason.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace kvq {

namespace {
const QString NameGroup = QStringLiteral("Name");
const QString NameKey = QStringLiteral("Value");
const QString StartKey = QStringLiteral("Start");
const QString NotesKey = QStringLiteral("Memofile");
const QString ZoomKey = QStringLiteral("Zoom");
} // namespace

QString StoredChoices::read(const QString& group, const QString& key) const
{
    m_store.sync(); // another instance may have written since (a restart runs two at once)
    return m_store.value(group + u'/' + key).toString();
}

void StoredChoices::write(const QString& group, const QString& key, const QString& value)
{
    // A store object of its own for each write: a store's status keeps its first error for good, so
    // through the shared one every later write would look failed. Both work on the same file and
    // the same values in memory.
    QSettings store(m_store.fileName(), m_store.format());
    const QString path = group + u'/' + key;
    const QVariant before = store.value(path);
    store.setValue(path, value);
    store.sync();
    if (store.status() != QSettings::NoError) {
        // The value would stay in memory, seen by every reader of the file in this process, and go
        // to disk with the next write that succeeds: a failed write is taken back.
        if (before.isValid())
            store.setValue(path, before);
        else
            store.remove(path);
        QString text =
            QCoreApplication::translate("StoredChoices", "Не удалось сохранить настройку «%1» в файл %2")
                .arg(key, m_store.fileName());
        if (const QString reason = platform::folderWriteProblem(QFileInfo(m_store.fileName()).path());
            !reason.isEmpty())
            text += QStringLiteral(": ") + reason;
        throw Error(text);
    }
}

StoredChoices::Name StoredChoices::readReaderName() const
{
    const QString stored = read(NameGroup, NameKey);
    if (stored.isEmpty())
        return {NotSet, true};
    return {stored, false};
}

QString StoredChoices::settle(const QString& group, const QString& key, const QString& fallback)
{
    const QString stored = read(group, key);
    if (!stored.isEmpty())
        return stored;
    try {
        write(group, key, fallback);
    } catch (const Error& error) {
        if (!m_unkept)
            m_unkept = error.text();
    }
    return fallback;
}

QString StoredChoices::settleStartPage(const QString& editionId)
{
    return settle(editionId, StartKey, DefaultStartPage);
}

QString StoredChoices::settleNotesPath(const QString& editionId, const QString& defaultPath)
{
    return settle(editionId, NotesKey, defaultPath);
}

void StoredChoices::saveReaderName(const QString& text)
{
    write(NameGroup, NameKey, text);
}

void StoredChoices::storeBookmark(const QString& editionId, const QString& page)
{
    write(editionId, StartKey, page);
}

} // namespace kvq

namespace kvq {

std::optional<int> StoredChoices::readZoom(const QString& editionId, int minimum, int maximum) const
{
    bool number = false;
    const int percent = read(editionId, ZoomKey).trimmed().toInt(&number);
    if (!number || percent < minimum || percent > maximum)
        return std::nullopt;
    return percent;
}

void StoredChoices::storeZoom(const QString& editionId, int percent)
{
    write(editionId, ZoomKey, QString::number(percent));
}

} // namespace kvq
