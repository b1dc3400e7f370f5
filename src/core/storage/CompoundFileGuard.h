#pragma once

#include <QString>
#include <QtGlobal>

class QIODevice;

namespace kvq {

// Looks at a compound file before the container library is let loose on it. That library trusts a
// few values of the file too far: it keeps a bitmap of the whole block allocation table on the
// stack (one bit per entry, so a header that claims a huge table overruns the stack), it walks the
// directory by recursion (a directory of tens of thousands of entries overruns the stack), and it
// sorts each folder's entries by insertion (quadratic in their number), and it never frees entries
// that are linked beside the directory's root. The guard reads the header, the block allocation
// table, the chains of the directory and of the small-block table and the directory's links the same
// way the library does, and refuses files whose numbers go past limits that no book comes near, and
// directories whose links are no tree: an entry linked twice, links that go round, entries beside
// the root.
class CompoundFileGuard {
public:
    // Entries of a block allocation table (big or small blocks): a file of up to 4 GB in 512-byte
    // blocks; the library's bitmap of them stays at 1 MB.
    static constexpr quint64 MaxTableEntries = quint64(1) << 23;
    // Directory entries, used or not, over all the sectors of the directory chain.
    static constexpr quint64 MaxDirectorySlots = 8192;

    // Empty when the file may be handed to the library; otherwise what is wrong with it. A file that
    // is not a compound file at all is refused too (the library would refuse it as well).
    static QString hazard(QIODevice& file);
};

} // namespace kvq
