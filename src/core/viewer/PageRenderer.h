#pragma once

#include <QByteArrayView>
#include <QString>

namespace kvq {

// Turns a page as the package stores it into the text its document gets: the reader's name, as text, in place
// of the placeholder and every picture pointed at its resource address inside the book.
class PageRenderer {
public:
    PageRenderer(const QString& readerName, const QString& executablePath);

    // The page as the package stores it (Windows-1251) in, the text for its document out: cut at
    // its first NUL, every line ended by CR LF and decoded, then the substitution rows in their
    // order, each over the whole text the rows before it left.
    QString render(QByteArrayView storedPage) const;

    // "res://" + the book's path + "/" + name. The path is percent-encoded (all but unreserved
    // characters and "/"), so that a space, "#", "%" or a non-ASCII letter in it cannot break the
    // address; the res scheme decodes it again.
    static QString resourceAddress(const QString& executablePath, const QString& name);
    static QString encodePath(const QString& executablePath);

private:
    QString m_nameText; // the reader's name as page text
    QString m_encodedPath;
};

} // namespace kvq
