#pragma once

#include <QtGlobal>

namespace kvq::pagescan {

// A page is mostly text that only needs decoding from Windows-1251. The scanner decodes it and finds,
// fast, the few places that may need more: a NUL, a byte that decodes through the table (0x80..0xBF),
// a line end that is not CR LF, and a pair of bytes that can stand in a substitution (a double quote
// and "i", "<" and "k", and "np", "pf", "vp" in any letter case, which every picture word holds).
// Each position is judged with the byte before it (a NUL before the first), so a pair is flagged at
// its second byte. A flag only says "look here"; the handler decides.
bool flagged(unsigned char previous, unsigned char current);

class FlagHandler {
public:
    // The flagged position `at`, with everything before it decoded up to `out`. Writes what the
    // position needs from `out` on (it may take back characters already written), moves `out` past
    // it, and returns the position to go on from, after `at`; or -1 to stop.
    virtual qsizetype handle(qsizetype at, char16_t*& out) = 0;

protected:
    ~FlagHandler() = default;
};

// How many positions are judged at a time. The widest this processor has is taken by default (64
// needs AVX-512 with VBMI, 32 needs AVX2); tests hold every width to the bytewise answers.
enum class Width { Bytewise, Bytes32, Bytes64 };
bool supported(Width width);
Width widest();

// Decodes the page from `out` on, handing every flagged position to the handler, and leaves `out`
// after the last character. Characters past that may be written too: room is needed for one per
// byte still to decode beyond where the handler left `out`, and 64 more. False if the handler
// stopped it.
bool decode(const char* bytes, qsizetype size, char16_t*& out, FlagHandler& handler, Width width = widest());

} // namespace kvq::pagescan
