/*
 * Aborts on any input pageScanOneInput rejects, so the fuzzer keeps it as a crash.
 */
#include "PageScanFuzzBody.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!kvq::fuzz::pageScanOneInput(QByteArrayView(data, qsizetype(size))))
        std::abort();
    return 0;
}
