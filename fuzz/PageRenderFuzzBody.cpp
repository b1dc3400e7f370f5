#include "PageRenderFuzzBody.h"

#include "PageRenderInvariants.h"
#include "core/viewer/PageRenderer.h"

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
    return broken.isEmpty();
}

} // namespace kvq::fuzz
