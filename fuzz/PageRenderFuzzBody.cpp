#include "PageRenderFuzzBody.h"

#include "core/package/Resources.h"
#include "core/viewer/PageRenderer.h"
#include "core/viewer/RowByRowRewriter.h"
#include "core/viewer/SinglePassRewriter.h"

#include <QString>
#include <array>

namespace kvq::fuzz {

bool pageRenderOneInput(QByteArrayView data)
{
    if (data.isEmpty())
        return true;
    static const std::array<QString, 4> names = {u"Мария"_qs, u"Ё"_qs, u"Анна-Мария Ёлкина"_qs,
                                                 u"Imran \"topfon\""_qs};
    static const std::array<QString, 3> paths = {u"/b"_qs, u"/home/reader/%D0%9A/book"_qs,
                                                 u"/srv/navpic/mainpic"_qs};
    const auto choice = static_cast<unsigned char>(data[0]);
    const QString& name = names[choice % names.size()];
    const QString& path = paths[(choice / names.size()) % paths.size()];
    const QByteArrayView page = data.sliced(1);

    if (!nameStaysOutOfMatches(name)) {
        (void)PageRenderer(name, path).render(page);
        return true;
    }
    const QString expected = rewriteRowByRow(Resources::loadedText(page), name, path);
    for (const pagescan::Width width :
         {pagescan::Width::Bytewise, pagescan::Width::Bytes32, pagescan::Width::Bytes64}) {
        if (!pagescan::supported(width))
            continue;
        const std::optional<QString> text =
            rewriteInOnePass(page, name, QStringLiteral("res://") + path + u'/', width);
        if (!text || *text != expected)
            return false;
    }
    return true;
}

} // namespace kvq::fuzz
