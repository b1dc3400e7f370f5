#pragma once

#include "LinkRules.h"
#include "Problem.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kvq::builder {

// What one page asks of the book, found the way the book renders it: the text up to its first NUL,
// decoded from Windows-1251, the reader's name placeholder replaced, then every double quote
// followed by "im" and every picture word made a picture address.
struct PageFindings {
    struct Link {
        // Where the page names it: a link the reader clicks, a frame the engine fills when the page
        // opens, or a refresh that goes there after a delay.
        enum class Source { Anchor, Frame, Refresh };
        QString href;
        int line = 0;
        LinkTarget target;
        // A double-quoted href beginning with "im", or one holding a picture word, is made a picture
        // address before the engine ever sees it; the book then takes it for a page it lacks.
        bool madePictureAddress = false;
        Source source = Source::Anchor;
        QString tag;          // the element, for a frame: "iframe" or "frame"
        int delaySeconds = 0; // for a refresh
    };
    // A place where the book puts a picture address into the page.
    struct PictureAddress {
        QString name; // what the book looks up: a numbered picture ("im006") or a picture word
        int line = 0;
        bool showsPicture = false; // the name is a picture of the edition, standing as a whole value
    };
    QList<Link> links;              // the <a> and <area> links, the frames and the refresh
    QList<PictureAddress> pictures; // every picture address, in the order of the rows that make them
    QList<Problem> problems;        // file left empty: the caller knows the page's name
    QStringList accepted;           // finding codes the page accepts: <!-- kavquill-build: accept CODE -->
};

// isPicture tells whether the book holds a picture of that name (letter case ignored).
PageFindings scanPage(QByteArrayView stored, const std::function<bool(const QString&)>& isPicture);

// Text faults shared by every Windows-1251 file of an edition: UTF-8 where Windows-1251 is expected,
// the undefined byte 0x98, a NUL. Findings about the whole text have line 0.
struct EncodingFindings {
    int utf8Line = 0;      // the first line holding a multi-byte UTF-8 character, 0 if the text is not UTF-8
    int undefinedLine = 0; // the line of the first 0x98 byte, or 0
    int nulLine = 0;       // the line of the first NUL, or 0
    bool byteOrderMark = false; // begins with UTF-8's byte-order mark, which Windows-1251 shows as letters
    // In a text that is not UTF-8 as a whole: the first line holding a run of UTF-8 letters, and the
    // letters Windows-1251 makes of the run (a few), or 0.
    int utf8RunLine = 0;
    QString utf8RunShown;
};
EncodingFindings inspectEncoding(QByteArrayView bytes);

} // namespace kvq::builder
