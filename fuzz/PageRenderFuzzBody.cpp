#include "PageRenderFuzzBody.h"

#include "core/viewer/PageRenderer.h"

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
    (void)PageRenderer(name, path).render(data.sliced(1));
    return true;
}

} // namespace kvq::fuzz
