#pragma once

#include <QString>
#include <QUrl>

namespace kvq::builder {

// Where the book takes a link, by the rules of its page view: the view reports a relative link as
// "about:blank" followed by the link's text and an absolute one as it is, and the navigation rules
// let web and mail addresses through, press a button for a command and look every other address up
// as a page of the book.
struct LinkTarget {
    enum class Kind {
        Stays,   // the shown page stays: an in-page anchor, the page itself, a script
        Through, // the blank document, a web or mail address: the engine or the desktop takes it
        Command, // kvq_mult, kvq_word, kvq_excel: a button of the main window is pressed
        Page,    // looked up among the book's pages by pageName, without regard to letter case
    };
    Kind kind = Kind::Stays;
    QString pageName;
};

// A link's href as written in a page, resolved against the page's document, or against the address
// a <base href> of the page gives (documentBase() + its href).
LinkTarget followPageLink(const QString& href, const QUrl& base = QUrl());
// The address a page's relative links are resolved against when it has <base href="...">.
QUrl documentBase(const QString& baseHref);

// An address handed to the view as it is, as the web button hands it the settings' link.
LinkTarget followAddress(const QString& address);

} // namespace kvq::builder
