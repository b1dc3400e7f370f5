#pragma once

#include <QObject>
#include <QString>

namespace kvq {

// Where the reader is in this run: the name the pages greet, whether the reader is new, the page
// the book opened on, the page shown now (what a bookmark stores), and whether the first page has
// been taken yet. One instance per run, owned by the shell; each setter says so when the value
// changes, and only then.
class ReadingState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString& readerName() const { return m_readerName; }
    bool firstRun() const { return m_firstRun; }
    const QString& startPage() const { return m_startPage; }
    const QString& bookmarkPage() const { return m_bookmarkPage; }
    bool pageLoaded() const { return m_pageLoaded; }

    void setReaderName(const QString& name);
    void setFirstRun(bool firstRun);
    void setStartPage(const QString& page);
    void setBookmarkPage(const QString& page);
    void setPageLoaded(bool loaded);

signals:
    void readerNameChanged(const QString& name);
    void firstRunChanged(bool firstRun);
    void startPageChanged(const QString& page);
    void bookmarkPageChanged(const QString& page);
    void pageLoadedChanged(bool loaded);

private:
    QString m_readerName;
    bool m_firstRun = false;
    QString m_startPage;
    QString m_bookmarkPage;
    bool m_pageLoaded = false;
};

} // namespace kvq
