/*
 * Cuts a line of up to 60 characters before a hit and 100 after it, moving each cut to a space so
 * no word is shown in part, and marks each cut end with "…". It also counts how many matches of
 * the hit's text, folded as the page view's find folds, come before the hit.
 */
#include "core/viewer/SearchSnippet.h"

#include "core/viewer/SearchFolding.h"

#include <algorithm>

namespace kvq {

SearchSnippet SearchSnippet::around(QStringView text, qsizetype position, qsizetype length)
{
    constexpr qsizetype before = 60;
    constexpr qsizetype after = 100;
    // Clamping keeps a position or length outside the text from reading past its end.
    position = std::clamp<qsizetype>(position, 0, text.size());
    length = std::clamp<qsizetype>(length, 0, text.size() - position);

    SearchSnippet snippet;
    snippet.hitText = text.mid(position, length).toString();
    snippet.hitLength = length;
    // Cut at a space where there is one near the edge, so that no word is shown in part.
    qsizetype from = std::max<qsizetype>(0, position - before);
    if (from > 0) {
        const qsizetype space = text.indexOf(u' ', from);
        // Only a space before the hit moves the cut; otherwise the line starts mid-word.
        if (space >= 0 && space < position)
            from = space + 1;
    }
    qsizetype to = std::min(text.size(), position + length + after);
    if (to < text.size()) {
        const qsizetype space = text.lastIndexOf(u' ', to);
        // The space is searched backward from the cut and used only if it lies after the hit's
        // end, so the hit is never cut.
        if (space > position + length)
            to = space;
    }
    const QString head = from > 0 ? QStringLiteral("…") : QString();
    snippet.line =
        head + text.mid(from, to - from).toString() + (to < text.size() ? QStringLiteral("…") : QString());
    // The "…" counts too: position 100 with from 41 gives 1 + 59 = 60.
    snippet.hitStart = head.size() + position - from;

    if (length > 0) {
        const QString folded = search::findFold(text.first(position + length));
        const QString needle = search::findFold(snippet.hitText);
        // Each search resumes a hit's length further on, so overlapping matches are not counted.
        for (qsizetype at = folded.indexOf(needle); at >= 0 && at < position;
             at = folded.indexOf(needle, at + length))
            ++snippet.sameTextBefore;
    }
    return snippet;
}

} // namespace kvq
