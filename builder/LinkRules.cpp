#include "LinkRules.h"

#include "core/viewer/NavigationHandler.h"
#include "core/viewer/PageRules.h"

#include <QRegularExpression>
#include <QUrl>

namespace kvq::builder {

LinkTarget followAddress(const QString& address)
{
    if (address == u"about:blank")
        return {LinkTarget::Kind::Through, {}};
    // The book's own rule: a bare command, or a page's link whose last path segment names one.
    if (!NavigationHandler::commandName(address).isEmpty())
        return {LinkTarget::Kind::Command, {}};
    if (address.startsWith(u"http") || address.startsWith(u"mailto:"))
        return {LinkTarget::Kind::Through, {}};
    QString name = address;
    name.remove(QStringLiteral("about:"), Qt::CaseInsensitive);
    name.remove(QStringLiteral("blank"), Qt::CaseInsensitive);
    return {LinkTarget::Kind::Page, name};
}

LinkTarget followPageLink(const QString& href)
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
    const QUrl resolved = pagerules::documentAddress().resolved(QUrl(text));
    if (pagerules::isDocumentAddress(resolved) && resolved.path(QUrl::FullyDecoded) == u"/" &&
        !resolved.hasQuery())
        return {LinkTarget::Kind::Stays, {}};
    return followAddress(pagerules::reportedAddress(resolved));
}

} // namespace kvq::builder
