#pragma once

#include <QLabel>
#include <QString>
#include <QTextDocument>

namespace kvq::test {

// The text a label, box or hint shows for `text` in the given format: the text itself when it is
// shown as plain text, else what its markup comes to (tags gone, entities decoded).
inline QString shownText(const QString& text, Qt::TextFormat format = Qt::AutoText)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

inline QString shownText(const QLabel& label)
{
    return shownText(label.text(), label.textFormat());
}

} // namespace kvq::test
