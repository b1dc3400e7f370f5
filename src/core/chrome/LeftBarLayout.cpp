/*
 * Stacks the left bar's buttons downward from the name label, skipping the features the edition
 * lacks, then parks the missing ones far below the last button.
 */
#include "core/chrome/LeftBarLayout.h"

namespace kvq {

namespace {
constexpr int FirstOffset = 27;
constexpr int Step = 56;
constexpr int WebAfterExcelAlone = 75; // with the greeting and the workbook but no document
constexpr int ParkStep = 975;
} // namespace

LeftBarLayout LeftBarLayout::compute(int nameLabelTop, bool wordFile, bool excelFile, bool media)
{
    LeftBarLayout layout;
    auto& p = layout.places;
    // Author, Memo and Web are always shown; Mult follows media, Word the document file and Excel
    // the workbook.
    const bool shown[ButtonCount] = {true, media, true, wordFile, excelFile, true};

    int top = nameLabelTop + FirstOffset;
    p[Author].top = top;
    for (const Button b : {Mult, Memo, Word, Excel, Web}) {
        if (!shown[b])
            continue;
        // Example: nameLabelTop 100, no document, a workbook and media give Author 127, Mult 183,
        // Memo 239, Excel 295 and Web 370 (wide gap of 75).
        const bool wideGap = b == Web && !wordFile && excelFile && media;
        top += wideGap ? WebAfterExcelAlone : Step;
        p[b].top = top;
    }
    // Parking starts from Web's top. With Web at 300 and Mult and Word missing, Mult goes to 1275
    // and Word to 2250. Only these three buttons change enabled; Author, Memo and Web keep the
    // default.
    int parkTop = p[Web].top;
    for (const Button b : {Mult, Word, Excel}) {
        p[b].enabled = shown[b];
        if (shown[b])
            continue;
        parkTop += ParkStep;
        p[b].top = parkTop;
        p[b].parked = true;
    }
    return layout;
}

} // namespace kvq
