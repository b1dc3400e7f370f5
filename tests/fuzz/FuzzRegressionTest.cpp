// Every input a fuzzer once failed on is kept under fuzz/regressions/<fuzzer>/ and goes through the
// fuzzer's own body here, with the seed corpora, so a fixed fault stays fixed.

#include "JpegDecoderFuzzBody.h"
#include "Mp3ProbeFuzzBody.h"
#include "NotesFileFuzzBody.h"
#include "PackageFuzzBody.h"
#include "PageRenderFuzzBody.h"
#include "PageScanFuzzBody.h"
#include "ProfileReaderFuzzBody.h"
#include "SearchIndexFuzzBody.h"
#include "StorageFuzzBody.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// One row of the suite: the folder name used under both regressions/ and corpus/, and the fuzzer's
// body, which must return true for every kept input.
struct FuzzerCase {
    const char* fuzzer;
    std::function<bool(QByteArrayView)> body;
};

// Lets gtest print a row by its fuzzer name when a test fails.
void PrintTo(const FuzzerCase& row, std::ostream* os)
{
    *os << row.fuzzer;
}

class FuzzRegressionTest : public testing::TestWithParam<FuzzerCase> {};

TEST_P(FuzzRegressionTest, KeptInputsPass)
{
    // Counts files across both folders, so a fuzzer whose folders hold only hidden files fails the
    // last check instead of passing with nothing replayed.
    int replayed = 0;
    for (const QString& folder : {u"regressions"_s, u"corpus"_s}) {
        const QString path =
            QStringLiteral(KVQ_FUZZ_DIR) + u'/' + folder + u'/' + QLatin1String(GetParam().fuzzer);
        // QDir::Files without QDir::Hidden skips dot files such as .gitkeep.
        QDirIterator files(path, QDir::Files); // not hidden: a folder may hold only its .gitkeep
        while (files.hasNext()) {
            QFile file(files.next());
            // An unreadable file ends this row at once. A failing body only marks the file, so
            // every failing input in the folder is named.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QByteArray bytes = file.readAll();
            EXPECT_TRUE(GetParam().body(bytes)) << file.fileName().toStdString();
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "no seeds found for " << GetParam().fuzzer;
}

// Each test is named after its fuzzer, e.g.
// Fuzzers/FuzzRegressionTest.KeptInputsPass/storage_fuzzer. The fuzzer strings use only letters
// and underscores, which gtest accepts in names.
INSTANTIATE_TEST_SUITE_P(
    Fuzzers, FuzzRegressionTest,
    testing::Values(FuzzerCase{"profile_reader_fuzzer", kvq::fuzz::profileReaderOneInput},
                    FuzzerCase{"storage_fuzzer", kvq::fuzz::storageOneInput},
                    FuzzerCase{"page_render_fuzzer", kvq::fuzz::pageRenderOneInput},
                    FuzzerCase{"package_fuzzer", kvq::fuzz::packageOneInput},
                    FuzzerCase{"jpeg_decoder_fuzzer", kvq::fuzz::jpegDecoderOneInput},
                    FuzzerCase{"mp3_probe_fuzzer", kvq::fuzz::mp3ProbeOneInput},
                    FuzzerCase{"notes_file_fuzzer", kvq::fuzz::notesFileOneInput},
                    FuzzerCase{"search_index_fuzzer", kvq::fuzz::searchIndexOneInput},
                    FuzzerCase{"page_scan_fuzzer", kvq::fuzz::pageScanOneInput}),
    [](const testing::TestParamInfo<FuzzerCase>& row) { return std::string(row.param.fuzzer); });

} // namespace
