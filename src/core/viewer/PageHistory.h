#pragma once

#include <QPoint>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace kvq {

// The pages and web pages seen in this run, in the order they were reached, with the place each was
// scrolled to when it was left. Going back and forward moves through them; reaching a new place from
// anywhere but the end drops what lay ahead, as in a web browser.
class PageHistory {
public:
    struct Entry {
        enum class Kind { Page, Web };
        Kind kind = Kind::Page;
        // A page's name as it was asked for ("p5"), or a web address.
        QString address;
        QPoint scroll;
        // Stays with the entry while others come and go: a scroll position read later still finds it.
        quint64 id = 0;
    };

    // A new place after the current one. A place equal to the current one (a page's name in any
    // letter case) is no new step.
    void visit(Entry::Kind kind, const QString& address);
    // The current web page went on to another address by itself (a redirect, an anchor): that is
    // where a step back to it returns.
    void replaceCurrentAddress(const QString& address);

    const Entry* current() const;
    // The entry one step back (-1) or forward (+1), or none.
    const Entry* neighbour(int step) const;
    bool canGoBack() const { return neighbour(-1) != nullptr; }
    bool canGoForward() const { return neighbour(+1) != nullptr; }
    // Makes the neighbour current; nothing when there is none.
    void move(int step);

    // Where the entry was scrolled to; an entry dropped meanwhile is left alone.
    void setScroll(quint64 id, QPoint scroll);

private:
    std::vector<Entry> m_entries;
    qsizetype m_current = -1;
    quint64 m_nextId = 1;
};

} // namespace kvq
