#include "PageRenderFuzzBody.h"

#include "PageRenderInvariants.h"
#include "core/package/Cp1251.h"
#include "core/viewer/PageRenderer.h"
#include "core/viewer/PageText.h"
#include "core/viewer/SearchFolding.h"

#include <QString>
#include <array>
#include <cstdio>

namespace kvq::fuzz {

bool pageRenderOneInput(QByteArrayView data)
{
    if (data.isEmpty())
        return true;
    // Russian names, which no match can reach into; a Latin one that rows find words in; an empty
    // one, which joins the text on either side; one that is the placeholder itself.
    static const std::array<QString, 6> names = {
        u"Мария"_qs, u"Ё"_qs, u"Анна-Мария Ёлкина"_qs, u"Imran \"topfon\""_qs, u""_qs, u"<KvqUser>"_qs};
    static const std::array<QString, 3> paths = {u"/b"_qs, u"/home/reader/%D0%9A/book"_qs,
                                                 u"/srv/navpic/mainpic"_qs};
    const auto choice = static_cast<unsigned char>(data[0]);
    const QString& name = names[choice % names.size()];
    const QString& path = paths[(choice / names.size()) % paths.size()];
    const QByteArrayView page = data.sliced(1);

    const QString broken = checkRendering(page, name, path, PageRenderer(name, path).render(page));
    if (!broken.isEmpty())
        std::fprintf(stderr, "page render: %s\n", qPrintable(broken));

    // The text the book's search reads from the same page: its folded form is the shown text
    // folded, character for character, and the shown text has its white space run together.
    const PageText pages(name, path);
    const QString shown = pages.shown(page).text;
    const PageText::Folded folded = pages.folded(page);
    const QString foldedText = folded.isWide ? folded.wide : cp1251::decode(folded.narrow);
    QString textBroken;
    if (foldedText != search::fold(shown))
        textBroken = QStringLiteral("folded text is not the shown text folded");
    else if (shown.startsWith(u' ') || shown.endsWith(u' ') || shown.contains(QStringLiteral("  ")))
        textBroken = QStringLiteral("white space not run together");
    if (!textBroken.isEmpty())
        std::fprintf(stderr, "page text: %s\n", qPrintable(textBroken));
    return broken.isEmpty() && textBroken.isEmpty();
}

} // namespace kvq::fuzz
