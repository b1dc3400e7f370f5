#pragma once

#include <QByteArray>
#include <array>

namespace kvq::test {

// Stored pages and the text they load as: cut at the first NUL, every line ended by CR LF. Used for
// loadPageText and for the renderer, which does the same on its way.
struct PageTextCase {
    const char* label;
    QByteArray stored;
    QByteArray loaded;
};

inline const std::array<PageTextCase, 11> pageTextCases = {
    PageTextCase{"crlf_kept", "a\r\nb\r\n", "a\r\nb\r\n"},
    PageTextCase{"lone_lf", "a\nb\n", "a\r\nb\r\n"},
    PageTextCase{"lone_cr", "a\rb", "a\r\nb\r\n"},
    PageTextCase{"no_final_line_end", "<html>", "<html>\r\n"},
    PageTextCase{"mixed_and_empty_lines", "a\n\r\n\rb", "a\r\n\r\n\r\nb\r\n"},
    PageTextCase{"lf_cr_is_two_ends", "a\n\rb", "a\r\n\r\nb\r\n"},
    PageTextCase{"cut_at_first_nul", QByteArray("top\nrest\0hidden\n", 16), "top\r\nrest\r\n"},
    PageTextCase{"cr_before_nul", QByteArray("top\r\0\n", 6), "top\r\n"},
    PageTextCase{"nul_first", QByteArray("\0abc", 4), ""},
    PageTextCase{"empty", "", ""},
    PageTextCase{"cp1251_bytes_untouched", "\xCF\xF0\xE8\xE2\xE5\xF2", "\xCF\xF0\xE8\xE2\xE5\xF2\r\n"},
};

} // namespace kvq::test
