/*
 * Builds small packaged books for search tests. indexFor runs each page through PageText and
 * SearchIndexWriter to produce the index the builder would write. The constructor packs the pages
 * and, depending on Index, that index, the given bytes or no index entry. It then opens the result
 * either from a file in the temporary folder or straight from memory. Resources are built over the
 * opened Package last.
 */
#include "support/SearchBook.h"

#include "core/package/Cp1251.h"
#include "core/package/PackageWriter.h"
#include "core/viewer/PageText.h"
#include "core/viewer/SearchIndexFormat.h"
#include "core/viewer/SearchIndexWriter.h"

#include <QFile>

namespace kvq::test {

// Encodes each page to Windows-1251 first, the same bytes the package stores, so the titles and
// words indexed are those the shown page comes to; pages are added in the order given.
QByteArray SearchBook::indexFor(const Pages& pages)
{
    const PageText text(QString(), QStringLiteral("/book"));
    SearchIndexWriter writer;
    for (const auto& [name, markup] : pages) {
        const PageText::Shown shown = text.shown(cp1251::encode(markup));
        writer.addPage(name, shown.title, shown.text);
    }
    return writer.finish();
}

SearchBook::SearchBook(const Pages& pages, Index index, QByteArray givenIndex, bool onDisk)
{
    PackageWriter writer;
    writer.setEditionId(QStringLiteral("kvq-search"));
    for (const auto& [name, markup] : pages)
        writer.add(ResourceType::number(RT_HTML), name, LANG_NEUTRAL, cp1251::encode(markup));
    // givenIndex is used only for Index::Given; with Index::None no index entry exists at all.
    if (index != Index::None)
        writer.add(ResourceType::named(search_index::EntryType), search_index::EntryName, LANG_NEUTRAL,
                   index == Index::Written ? indexFor(pages) : givenIndex);
    const QByteArray built = writer.build();
    if (onDisk) {
        // dir is declared before path and package, so the temporary folder already exists here.
        path = dir.filePath(QStringLiteral("book"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The 12345 bytes of 0x7f put the package's first byte at offset 12345 rather than at the
        // file's start.
        file.write(QByteArray(12345, '\x7f'));
        file.write(built);
        file.close();
        package = std::make_unique<Package>(Package::open(path));
    } else {
        package = std::make_unique<Package>(Package::fromBytes(built, QStringLiteral("book")));
    }
    // Needs package set first; since resources is declared after package, it is also destroyed
    // before it.
    resources = std::make_unique<Resources>(*package);
}

const SearchBook::Pages& russianPages()
{
    // Built once on the first call, so the returned reference stays valid for the whole run. P4
    // hides words in a script, a comment and an attribute, and carries an unknown tag.
    static const SearchBook::Pages pages = {
        {QStringLiteral("P1"),
         QStringLiteral(
             "<html><head><title>Чай в России</title></head><body>"
             "<p>Чай пришёл в Россию в семнадцатом веке. Сначала его пили как лекарство.</p>"
             "<p>Зелёный чай заваривают водой, остывшей до восьмидесяти градусов.</p></body></html>")},
        {QStringLiteral("P2"),
         QStringLiteral("<title>Самовар</title><p>Без самовара не обходилось ни одно чаепитие. Из "
                        "<b>самовара</b> наливали кипяток, а к чаю подавали варенье.</p>"
                        "<p>Ёлочные игрушки хранили в сундуке.</p>")},
        {QStringLiteral("P3"),
         QStringLiteral("<title>Зима</title><p>Зимой в лесу тихо. Ёлки и сосны стоят под снегом, а на "
                        "опушке растёт молодая елочка.</p><p>Дети пили горячий чай с мёдом и слушали "
                        "сказки о ёлочке.</p>")},
        {QStringLiteral("P4"),
         QStringLiteral("<title>Дорога</title><p>Дорога шла через лес к старой мельнице. По дороге мы "
                        "встретили лесника, <KvqUser>.</p><script>var чай = 'самовар';</script>"
                        "<!-- самовар --><p title=\"чаем\">Вечерело.</p>")},
        {QStringLiteral("P5"),
         QStringLiteral("<title>Чаепитие</title><p>Чай, чай и ещё раз чай: за чаем говорили о чаях "
                        "разных стран.</p>")},
    };
    return pages;
}

} // namespace kvq::test
