#pragma once

#include <QByteArrayView>
#include <QString>

namespace kvq::fuzz {

// What must hold of any page the renderer gives, checked without doing the substitutions again:
//  - no placeholder survives (unless the reader's name can make one with the text around it);
//  - apart from the addresses put in ("res://", the book's encoded path, "/"), the text is the page
//    as loaded with the name, as page text (its < > & " ' as character references), in place of
//    each placeholder, untouched but for the word each address
//    stands in front of, which is written in lower case;
//  - no double quote followed by "im" and no picture word outside the book's path is left without
//    its address.
// The second and third are not judged for a page that holds "res://" itself, since its own
// addresses cannot be told from the inserted ones. Gives what broke, or an empty text.
QString checkRendering(QByteArrayView storedPage, const QString& readerName, const QString& executablePath,
                       const QString& rendered);

} // namespace kvq::fuzz
