#pragma once

#include <QString>
#include <optional>

class QSettings;

namespace kvq {

// The reader's choices kept between runs in the per-user settings store: the name, shared by every
// book, and per edition the start page, the notes file and the pages' zoom. An empty value counts as
// a missing one.
class StoredChoices {
public:
    // The store is owned by the caller and outlives this object.
    explicit StoredChoices(QSettings& store) : m_store(store) {}

    static inline const QString NotSet = QStringLiteral("Не задано");
    static inline const QString DefaultStartPage = QStringLiteral("P1");

    struct Name {
        QString readerName;
        bool firstRun = false;
    };
    // Never writes: the name is stored only when the reader saves one.
    Name readReaderName() const;

    // The stored start page, or "P1", which is then stored. A store that cannot be written does
    // not stop the book: the default is used all the same, and why it is not kept is noted (see
    // takeUnkept()).
    QString settleStartPage(const QString& editionId);

    // The stored notes path, or the default one, which is then stored, as settleStartPage() does.
    QString settleNotesPath(const QString& editionId, const QString& defaultPath);

    // Why the defaults settled since the last call could not be kept, once; nothing when they were.
    std::optional<QString> takeUnkept() { return std::exchange(m_unkept, std::nullopt); }

    // Stores the text unchanged, an empty one included.
    void saveReaderName(const QString& text);

    // Stores the page as the edition's start page for the next run.
    void storeBookmark(const QString& editionId, const QString& page);

    // The edition's zoom in per cent; none when it is missing, no whole number, or outside
    // minimum..maximum (a settings file edited by hand).
    std::optional<int> readZoom(const QString& editionId, int minimum, int maximum) const;
    void storeZoom(const QString& editionId, int percent);

private:
    QString read(const QString& group, const QString& key) const;
    // Raises kvq::Error when the store cannot be written.
    void write(const QString& group, const QString& key, const QString& value);
    QString settle(const QString& group, const QString& key, const QString& fallback);

    QSettings& m_store;
    std::optional<QString> m_unkept;
};

} // namespace kvq
