#pragma once

#include "EditionFolder.h"
#include "Problem.h"

#include <QList>

namespace kvq::builder {

// Checks an edition folder before it is packed, by the rules the book itself reads it with.
// Errors are what stops a book at start or leaves it without its text: no settings file, first page
// or advert block, a settings integer that is not one, a settings file or advert block that is not
// Windows-1251, an edition.id that is no identifier. Warnings are what a reader would meet in the
// book: a dead link, a picture that will not show, the placeholder that stays as text, a file the
// settings announce and the folder lacks (or the other way round), a page or picture no link
// reaches from the start page.
class EditionChecker {
public:
    explicit EditionChecker(const EditionFolder& folder) : m_folder(folder) {}

    // In order: the folder, settings.ini, advblock.ini, the pages, the pictures and the other files,
    // then what the start page does not reach.
    QList<Problem> check() const;

    // The [Ebook] keys the book reads as integers; any other value stops it at start.
    static const QStringList IntegerKeys;

private:
    const EditionFolder& m_folder;
};

} // namespace kvq::builder
