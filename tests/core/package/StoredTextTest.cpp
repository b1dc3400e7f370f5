#include "core/package/StoredText.h"

#include "core/package/Cp1251.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct LineCase {
    const char* label;
    QByteArray text; // Windows-1251
    QStringList lines;
};

void PrintTo(const LineCase& row, std::ostream* os)
{
    *os << row.label;
}

template <class Text> QStringList linesOf(Text text, const QString& decoded)
{
    QStringList lines;
    kvq::storedtext::forEachLine(
        text, [&](qsizetype begin, qsizetype end) { lines.append(decoded.mid(begin, end - begin)); });
    return lines;
}

class Lines : public testing::TestWithParam<LineCase> {};

// Pages are split as bytes, settings and notes as decoded text: both must find the same lines.
TEST_P(Lines, SameForBytesAndText)
{
    const LineCase& row = GetParam();
    const QString decoded = kvq::cp1251::decode(row.text);
    EXPECT_EQ(linesOf(QByteArrayView(row.text), decoded), row.lines);
    EXPECT_EQ(linesOf(QStringView(decoded), decoded), row.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Lines,
    testing::Values(LineCase{"crlf", "a\r\nb\r\n", {"a", "b"}}, LineCase{"lone_lf", "a\nb", {"a", "b"}},
                    LineCase{"lone_cr", "a\rb\r", {"a", "b"}},
                    LineCase{"lf_cr_is_two_ends", "a\n\rb", {"a", "", "b"}},
                    LineCase{"cr_cr_lf", "a\r\r\nb", {"a", "", "b"}},
                    LineCase{"empty_lines_kept_but_none_after_the_last_end", "\n\n", {"", ""}},
                    LineCase{"empty_text_has_no_line", "", {}},
                    // 0x8D and 0x8A (Ќ, Љ) are CR and LF with the high bit set: letters, not line ends.
                    LineCase{"high_bytes_are_no_line_ends", "\x8D\x8A\r\n\x8A", {"\u040C\u0409", "\u0409"}}),
    [](const auto& row) { return std::string(row.param.label); });

} // namespace
