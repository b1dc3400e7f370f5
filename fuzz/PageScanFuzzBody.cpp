#include "PageScanFuzzBody.h"

#include "PageScan.h"
#include "core/package/StoredText.h"

#include <cstdio>

namespace kvq::fuzz {

bool pageScanOneInput(QByteArrayView data)
{
    // Lines with every line end counted: LF, CR LF and a lone CR.
    const auto lineCount = [](QByteArrayView text) {
        int count = 1;
        for (qsizetype at = 0; at < text.size(); ++at) {
            if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n')))
                ++count;
        }
        return count;
    };
    // The lines the page has as the book reads it (up to its first NUL).
    const int lines = lineCount(storedtext::beforeFirstNul(data));
    const auto isPicture = [](const QString& name) { return name.startsWith(u"im0", Qt::CaseInsensitive); };
    const builder::PageFindings found = builder::scanPage(data, isPicture);
    bool kept = true;
    auto check = [&](bool ok, const char* what, int line) {
        if (!ok) {
            std::fprintf(stderr, "%s at line %d of a page of %d lines\n", what, line, lines);
            kept = false;
        }
    };
    for (const builder::Problem& p : found.problems)
        check(p.line >= 1 && p.line <= lines && !p.code.isEmpty(), "a finding without its line or code",
              p.line);
    for (const auto& link : found.links)
        check(link.line >= 1 && link.line <= lines, "a link without its line", link.line);
    for (const auto& picture : found.pictures)
        check(picture.line >= 1 && picture.line <= lines, "a picture address without its line", picture.line);

    const builder::EncodingFindings encoding = builder::inspectEncoding(data);
    // The encoding is read over the whole file, past a NUL too.
    const int allLines = lineCount(data);
    for (const int line : {encoding.utf8Line, encoding.undefinedLine, encoding.nulLine, encoding.utf8RunLine})
        check(line >= 0 && line <= allLines + lines, "an encoding finding off the page", line);
    check(!encoding.utf8RunLine || !encoding.utf8RunShown.isEmpty(), "a UTF-8 run with nothing shown",
          encoding.utf8RunLine);
    return kept;
}

} // namespace kvq::fuzz
