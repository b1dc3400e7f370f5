/*
 * Tests kvq::pagescan. flagged(previous, current) tells whether a byte pair may need more than
 * plain decoding. decode walks a page, writing decoded UTF-16 through out and calling a
 * FlagHandler at each flagged position; the handler writes its own output and returns where
 * scanning resumes. Random pages check that the 32- and 64-byte widths report the same flags and
 * write the same text as the bytewise scan. A last test checks that a handler returning -1 stops
 * decoding at the flag for every supported width.
 */
#include "core/viewer/PageScanner.h"

#include "core/package/Cp1251.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using kvq::pagescan::Width;

struct FlagCase {
    const char* label;
    unsigned char previous;
    unsigned char current;
    bool flagged;
};

class Flags : public testing::TestWithParam<FlagCase> {};

// The nibble tables must give exactly these pairs, in either letter case, and nothing near them.
TEST_P(Flags, MarkWhatMayNeedMoreThanDecoding)
{
    EXPECT_EQ(kvq::pagescan::flagged(GetParam().previous, GetParam().current), GetParam().flagged);
}

// Flagged pairs are a quote before i, < before k, n before p, p before f and v before p, in either
// case, plus a quote before byte 0xE9. A CR without LF after it, an LF without CR before it, NUL
// and bytes 0x80 to 0xBF are flagged as well. CR LF, 0xC0, other letters and near misses are not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Flags,
    testing::Values(
        FlagCase{"quote_i", '"', 'i', true}, FlagCase{"quote_I", '"', 'I', true},
        FlagCase{"lt_k", '<', 'k', true}, FlagCase{"lt_K", '<', 'K', true}, FlagCase{"n_p", 'n', 'p', true},
        FlagCase{"N_P", 'N', 'P', true}, FlagCase{"p_f", 'p', 'f', true}, FlagCase{"P_F", 'P', 'F', true},
        FlagCase{"v_p", 'v', 'p', true}, FlagCase{"V_p", 'V', 'p', true},
        FlagCase{"quote_m", '"', 'm', false}, FlagCase{"lt_p", '<', 'p', false},
        FlagCase{"n_f", 'n', 'f', false}, FlagCase{"f_p", 'f', 'p', false},
        FlagCase{"tilde_p", '~', 'p', false}, FlagCase{"quote_short_i_looked_at", '"', 0xE9, true},
        FlagCase{"o_er_russian", 0xEE, 0xF0, false}, FlagCase{"er_zhe_russian", 0xF0, 0xE6, false},
        FlagCase{"cr_lf", '\r', '\n', false}, FlagCase{"cr_alone", '\r', 'a', true},
        FlagCase{"lf_alone", 'a', '\n', true}, FlagCase{"table_byte_first", 'a', 0x80, true},
        FlagCase{"table_byte_last", 'a', 0xBF, true}, FlagCase{"russian_a", 'a', 0xC0, false},
        FlagCase{"nul", 'a', 0, true}, FlagCase{"plain_ascii", 'a', 'b', false}),
    [](const auto& row) { return row.param.label; });

// Records each flag and takes one, two or three bytes for it, the way a handler that consumes a
// match would, writing a mark for each.
class Recorder final : public kvq::pagescan::FlagHandler {
public:
    // size caps how far one handle call may consume.
    explicit Recorder(qsizetype size) : m_size(size) {}
    qsizetype handle(qsizetype at, char16_t*& out) override
    {
        flags.push_back(at);
        // Takes 1 + at % 3 bytes, capped at the page's end: a flag at 7 takes two bytes and
        // resumes at 9. Each width must therefore restart correctly mid-block after jumps of
        // varying length.
        const qsizetype taken = std::min<qsizetype>(1 + at % 3, m_size - at);
        for (qsizetype k = 0; k < taken; ++k)
            *out++ = u'#';
        return at + taken;
    }
    std::vector<qsizetype> flags;

private:
    qsizetype m_size;
};

struct Scan {
    std::vector<qsizetype> flags;
    std::u16string text;
};

Scan scan(const QByteArray& page, Width width)
{
    // Room for one character per byte plus spare. out advances past everything decode and the
    // handler write, and the text is cut back to it afterwards.
    std::u16string text(std::size_t(page.size()) + 64, u'\0');
    char16_t* out = text.data();
    Recorder recorder(page.size());
    // The Recorder never stops the scan, so decode must report that it got through the whole page.
    EXPECT_TRUE(kvq::pagescan::decode(page.data(), page.size(), out, recorder, width));
    text.resize(std::size_t(out - text.data()));
    return {recorder.flags, text};
}

// Bytes drawn mostly from what the flags are about, so that blocks hold several flags, flags sit
// at block edges and pairs straddle them; one in four is any byte at all, Russian letters included.
QByteArray randomPage(std::mt19937& random, qsizetype size)
{
    // The explicit length keeps the embedded NUL and drops only the literal's terminator. The set
    // mixes flag letters, CR and LF, and high bytes.
    static constexpr char likelyBytes[] = "\"<iIkKnNpPfFvVm\r\n\r\n a>\0\x80\xA8\xBB\xBF\xC0\xE9\xEE\xF0\xFF";
    static const QByteArray likely(likelyBytes, sizeof likelyBytes - 1);
    QByteArray page(size, Qt::Uninitialized);
    for (char& byte : page) {
        // One pick in four takes any byte value; the rest come from the likely set.
        const unsigned pick = random() % 4;
        byte = pick == 0 ? char(random() % 256) : likely[qsizetype(random() % std::size_t(likely.size()))];
    }
    return page;
}

TEST(ScannerWidths, AgreeWithTheBytewiseScan)
{
    // Fixed seed, so a failing round reproduces.
    std::mt19937 random(20261216);
    for (int round = 0; round < 400; ++round) {
        // 400 pages of 0 to 699 bytes, each scanned bytewise as the reference for the wider scans.
        const QByteArray page = randomPage(random, qsizetype(random() % 700));
        const Scan bytewise = scan(page, Width::Bytewise);
        for (const Width width : {Width::Bytes32, Width::Bytes64}) {
            // A width this machine cannot run is skipped rather than failed.
            if (!kvq::pagescan::supported(width))
                continue;
            const Scan wide = scan(page, width);
            ASSERT_EQ(wide.flags, bytewise.flags) << "width " << int(width) << ", round " << round;
            ASSERT_EQ(wide.text, bytewise.text) << "width " << int(width) << ", round " << round;
        }
    }
}

TEST(ScannerWidths, StopWhenTheHandlerStops)
{
    // The quote sits at byte 200 and the i at 201, so the flag is reported at 201.
    const QByteArray page = QByteArray(200, 'a') + "\"im" + QByteArray(200, 'b');
    for (const Width width : {Width::Bytewise, Width::Bytes32, Width::Bytes64}) {
        if (!kvq::pagescan::supported(width))
            continue;
        struct Stopper final : kvq::pagescan::FlagHandler {
            qsizetype handle(qsizetype at, char16_t*&) override
            {
                seen = at;
                return -1;
            }
            qsizetype seen = -1;
        } stopper;
        std::u16string text(std::size_t(page.size()) + 64, u'\0');
        char16_t* out = text.data();
        // Returning -1 ends the scan. decode reports false and has written the 201 characters
        // before the flagged byte, the 200 letters and the quote.
        EXPECT_FALSE(kvq::pagescan::decode(page.data(), page.size(), out, stopper, width));
        EXPECT_EQ(stopper.seen, 201);
        EXPECT_EQ(out - text.data(), 201);
    }
}

} // namespace
