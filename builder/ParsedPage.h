#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace kvq::builder {

// A page's markup as the page engine builds it from the text (HTML5 tree construction, by Gumbo):
// what a comment holds is no markup, a frame stands where the engine keeps one, a link the engine
// drops is not there. Positions are byte offsets into the text given, so that a finding names the
// line the author wrote.
class ParsedPage {
public:
    struct Attribute {
        QString name;  // lower case
        QString value; // with its character references resolved
        qsizetype offset = 0;
        bool doubleQuoted = false;
    };
    struct Element {
        QString tag; // lower case
        qsizetype offset = 0;
        QList<Attribute> attributes;
        const Attribute* attribute(QStringView name) const;
    };
    struct Comment {
        qsizetype begin = 0; // "<!--" ...
        qsizetype end = 0;   // ... past "-->"
        QString text;
    };

    // The page's text as the book renders it, Windows-1251 (up to its first NUL).
    explicit ParsedPage(QByteArrayView text);

    // Every element the author wrote, in the order of the text.
    const QList<Element>& elements() const { return m_elements; }
    const QList<Comment>& comments() const { return m_comments; }
    bool inComment(qsizetype offset) const;

private:
    QList<Element> m_elements;
    QList<Comment> m_comments;
};

} // namespace kvq::builder
