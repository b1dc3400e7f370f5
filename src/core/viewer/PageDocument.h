#pragma once

#include <QString>

namespace kvq {

// The one document the book's pages are shown in. The navigation handler renders into it; the web
// view adapter is the real one.
class PageDocument {
public:
    virtual ~PageDocument() = default;

    // Whether the view holds a document at all (before the first navigation it holds none).
    virtual bool hasDocument() const = 0;
    // Ends the open write stream, if there is one; the content stays.
    virtual void close() = 0;
    // Appends to the open write stream. On a document that is not open for writing it first opens
    // it anew, which drops the old content.
    virtual void write(const QString& text) = 0;
};

} // namespace kvq
