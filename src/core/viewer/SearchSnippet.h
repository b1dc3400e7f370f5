#pragma once

#include <QString>
#include <QStringView>

namespace kvq {

// A line of a page's shown text around a hit, cut at words, with "…" where it is cut, and what
// the page view's find needs to reach that very hit.
struct SearchSnippet {
    QString line;
    qsizetype hitStart = 0; // in line
    qsizetype hitLength = 0;
    QString hitText; // the hit as the page shows it
    // How many matches of the hit's letters come before it in the page, folded as the page view's
    // find folds them (search::findFold): the find reaches this hit after as many steps.
    int sameTextBefore = 0;

    static SearchSnippet around(QStringView text, qsizetype position, qsizetype length);
};

} // namespace kvq
