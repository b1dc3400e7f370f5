#pragma once

#include "core/viewer/PageRenderer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>

namespace kvq {

// The text a page shows the reader, as the book's search reads it: the page rendered as the view
// gets it (the reader's name and the picture addresses in), its markup left out (tags, comments,
// scripts, styles and the title), character references decoded, white space run together into
// single spaces. Block elements (paragraphs, cells, line breaks ...) part the words on either side;
// inline ones (<b>, <a> ...) do not, as on the screen.
class PageText {
public:
    PageText(QString readerName, const QString& executablePath);

    struct Shown {
        QString text;
        QString title; // the page's <title>, in the same form; empty when it has none
    };
    // The page as the package stores it (Windows-1251) in.
    Shown shown(QByteArrayView storedPage) const;

    // The shown text with every character folded for the search (search::fold), kept small: one
    // byte a character (Windows-1251) while every folded character has a byte, else UTF-16.
    // Character i of either form is character i of the shown text.
    struct Folded {
        QByteArray narrow;
        QString wide;
        bool isWide = false;
        QString title;

        qsizetype size() const { return isWide ? wide.size() : narrow.size(); }
    };
    Folded folded(QByteArrayView storedPage) const;

    // The byte a folded character is kept as in the narrow form, 0 when it has none.
    static unsigned char narrowByte(char16_t folded);
    // The narrow form's byte for each page byte, 0 where its folded character has none.
    static const std::array<unsigned char, 256>& foldedBytes();

private:
    template <class Sink> void extract(QByteArrayView storedPage, Sink& sink, QString* title) const;

    QString m_readerName;
    PageRenderer m_renderer;
};

} // namespace kvq
