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

private:
    QString m_nameText;    // the reader's name as page text
    QString m_encodedPath; // the book's path as resource addresses hold it
};

} // namespace kvq
