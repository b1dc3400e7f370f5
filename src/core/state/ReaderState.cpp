/*
 * Keeps the reader's choices in a QSettings store: the name in a group shared by all editions, and
 * the start page and notes path in a group named after each edition id. Reads sync first to see
 * another instance's writes; writes sync at once and raise kvq::Error when the store reports a
 * failure.
 */
#include "core/state/ReaderState.h"

#include "core/platform/Error.h"

#include <QCoreApplication>
#include <QSettings>

namespace kvq {

namespace {
const QString NameGroup = QStringLiteral("Name");
const QString NameKey = QStringLiteral("Value");
const QString StartKey = QStringLiteral("Start");
const QString NotesKey = QStringLiteral("Memofile");
} // namespace

QString ReaderState::read(const QString& group, const QString& key) const
{
    m_store.sync(); // another instance may have written since (a restart runs two at once)
    return m_store.value(group + u'/' + key).toString();
}

void ReaderState::write(const QString& group, const QString& key, const QString& value)
{
    m_store.setValue(group + u'/' + key, value);
    // Synced at once so that another running instance reads the new value.
    m_store.sync();
    if (m_store.status() != QSettings::NoError) {
        throw Error(
            QCoreApplication::translate("ReaderState", "Не удалось сохранить настройку «%1» в файл %2")
                .arg(key, m_store.fileName()));
    }
}

ReaderState::Name ReaderState::readReaderName() const
{
    const QString stored = read(NameGroup, NameKey);
    // An empty stored name counts as none: NotSet comes back with the flag set.
    if (stored.isEmpty())
        return {NotSet, true};
    return {stored, false};
}

QString ReaderState::settleStartPage(const QString& editionId)
{
    const QString stored = read(editionId, StartKey);
    // An empty value also counts as absent; the default is written so that the next run finds it
    // stored.
    if (!stored.isEmpty())
        return stored;
    write(editionId, StartKey, DefaultStartPage);
    return DefaultStartPage;
}

QString ReaderState::settleNotesPath(const QString& editionId, const QString& defaultPath)
{
    const QString stored = read(editionId, NotesKey);
    if (!stored.isEmpty())
        return stored;
    write(editionId, NotesKey, defaultPath);
    return defaultPath;
}

void ReaderState::saveReaderName(const QString& text)
{
    write(NameGroup, NameKey, text);
}

void ReaderState::storeBookmark(const QString& editionId, const QString& page)
{
    write(editionId, StartKey, page);
}

} // namespace kvq
