#include "LinkRules.h"

#include "core/viewer/NavigationHandler.h"
#include "core/viewer/PageRules.h"

#include <QRegularExpression>
#include <QUrl>

namespace kvq::builder {

LinkTarget followAddress(const QString& address)
{
    // The book's own rules, as they take a link once the start page is shown.
    const NavigationDecision decision = NavigationHandler::decide(address, true);
    switch (decision.kind) {
    case NavigationDecision::Kind::LetThrough:
        return {LinkTarget::Kind::Through, {}};
    case NavigationDecision::Kind::PressCommand:
        return {LinkTarget::Kind::Command, {}};
    case NavigationDecision::Kind::ShowPage:
        break;
    }
    return {LinkTarget::Kind::Page, decision.pageName};
}

QUrl documentBase(const QString& baseHref)
{
    return pagerules::documentAddress().resolved(QUrl(baseHref.trimmed()));
}

LinkTarget followPageLink(const QString& href, const QUrl& base)
{
    // The engine drops blanks at both ends of an address and tabs and line ends inside it.
    QString text = href.trimmed();
    text.removeIf([](QChar c) { return c == u'\t' || c == u'\r' || c == u'\n'; });
    if (text.isEmpty() || text.startsWith(u'#'))
        return {LinkTarget::Kind::Stays, {}};

    static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    if (const auto scheme = schemePattern.match(text); scheme.hasMatch()) {
        const QString name = scheme.captured(1).toLower();
        // A script address runs in the page; it is no navigation.
        if (name == u"javascript")
            return {LinkTarget::Kind::Stays, {}};
        return followAddress(name + text.mid(scheme.capturedLength(1)));
    }

    // Resolved against the one document, as the engine resolves it, and reported as the view
    // reports it; the document itself (with an anchor or none) is the page that stays.
    const QUrl resolved = (base.isEmpty() ? pagerules::documentAddress() : base).resolved(QUrl(text));
    if (pagerules::isDocumentAddress(resolved) && resolved.path(QUrl::FullyDecoded) == u"/" &&
        !resolved.hasQuery())
        return {LinkTarget::Kind::Stays, {}};
    return followAddress(pagerules::reportedAddress(resolved));
}

} // namespace kvq::builder
