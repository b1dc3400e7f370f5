#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <vector>

namespace kvq::search {

// A word of a page's shown text as the word index takes it: a run of letters and digits (a stress
// mark inside a word belongs to it), folded as the search folds (letter case, "ё" for "е") with its
// marks left out.
struct Word {
    qsizetype start = 0; // in the text
    qsizetype length = 0;
    QString folded;
};

std::vector<Word> words(QStringView text);

// The index's term for a folded word: its Russian stem, under which every form of the word is found,
// kept with the word's places (for phrases). Words are stemmed again and again: each thread keeps
// the stems it made.
std::string stemTerm(const QString& folded);

// Longer words are not indexed: no reader types them, and the index refuses over-long terms.
inline constexpr qsizetype MaxWordLength = 64;

} // namespace kvq::search
