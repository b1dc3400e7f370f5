/*
 * Checks that scanPage reports picture addresses on exactly the lines where the book's own
 * PageRenderer writes them. Each AddressCase holds a page in UTF-8, and the test encodes it to
 * Windows-1251. It scans the page with a callback that answers true for every string, renders the
 * same bytes, and compares the two sorted lists of 1-based line numbers. The rows cover quoting
 * styles, the <KvqUser> placeholder, picture words anywhere on a line, a NUL byte inside the page,
 * and CR, LF and CR LF line ends.
 */
#include "PageScan.h"

#include "TestEdition.h"
#include "core/package/Cp1251.h"
#include "core/viewer/PageRenderer.h"
#include "core/viewer/PageRules.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using kvq::builder::scanPage;

struct AddressCase {
    const char* label;
    std::string page; // UTF-8, stored as Windows-1251
};

// gtest calls this to print a failing row, so the report shows the label instead of the struct's
// raw bytes.
void PrintTo(const AddressCase& row, std::ostream* os)
{
    *os << row.label;
}

// The lines on which the book's own renderer puts a picture address into the page.
QList<int> renderedAddressLines(const QByteArray& stored)
{
    // Any folder works here, as long as the same one goes to the renderer and to resourceAddress,
    // so the text searched for is exactly what the renderer writes.
    const QString book = QStringLiteral("/book");
    const QString rendered = kvq::PageRenderer(QString(), book).render(stored);
    const QString address = kvq::pagerules::resourceAddress(book, QString());
    QList<int> lines;
    for (qsizetype at = rendered.indexOf(address); at >= 0; at = rendered.indexOf(address, at + 1))
        lines.append(int(QStringView(rendered).first(at).count(u'\n')) + 1);
    return lines;
}

class PictureAddresses : public testing::TestWithParam<AddressCase> {};

// The checker judges pictures by the places it expects the book to make picture addresses; here the
// book's renderer itself says where it makes them.
TEST_P(PictureAddresses, SamePlacesAsTheBooksRenderer)
{
    const QByteArray stored =
        kvq::cp1251::encode(QString::fromUtf8(GetParam().page.data(), qsizetype(GetParam().page.size())));
    QList<int> scanned;
    for (const auto& address : scanPage(stored, [](const QString&) { return true; }).pictures)
        scanned.append(address.line);
    QList<int> rendered = renderedAddressLines(stored);
    // Order is ignored, but duplicates are kept, so two addresses on one line must show up twice
    // in both lists.
    std::sort(scanned.begin(), scanned.end());
    std::sort(rendered.begin(), rendered.end());
    EXPECT_EQ(scanned, rendered);
    // This guards the rows themselves: a row whose label lacks "none" must yield at least one
    // address, or two empty lists would pass without proving anything.
    EXPECT_FALSE(rendered.isEmpty() && std::string(GetParam().label).find("none") == std::string::npos)
        << "a row meant to hold addresses holds none";
}

// The after_a_nul row passes an explicit length, so the std::string keeps the \0 and the text
// after it instead of ending at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureAddresses,
    testing::Values(
        AddressCase{"attributes",
                    "<img src=\"im001\">\n<td background=\"IM002\">\n<img src=\"Im003\" alt=\"im\">"},
        AddressCase{"none_in_single_quotes_or_bare", "<img src='im001'>\n<img src=im002>\n<p>im003</p>"},
        AddressCase{"any_quoted_value", "<p class=\"important\" title=\"Im here\">\n\"imx"},
        AddressCase{"placeholder_before_im", "<img src=\"<KvqUser>im001\">\n<KVQUSER>\"im002\""},
        AddressCase{"picture_words_anywhere",
                    "mainpic navfonpic\ntopfon NAVPIC\nmainpicture \"topfonavpic\""},
        AddressCase{"words_inside_quoted_im", "<img src=\"imnavpic\">\n<img src=\"immainpic\">"},
        AddressCase{"after_a_nul", std::string("\"im001\"\n\0\"im002\" mainpic", 23)},
        AddressCase{"every_line_end", "\"im001\"\r\"im002\"\n\"im003\"\r\n\r\n\"im004\" navpic"}),
    [](const auto& row) { return std::string(row.param.label); });

} // namespace
