#pragma once

#include <array>

namespace kvq {

// Where the six feature buttons of the left bar stand, by the features the edition offers.
// Buttons of features the edition lacks are parked far below sight, disabled.
struct LeftBarLayout {
    enum Button { Author, Mult, Memo, Word, Excel, Web, ButtonCount };
    struct Place {
        int top = 0;
        bool enabled = true;
        bool parked = false;
    };
    std::array<Place, ButtonCount> places{};

    static LeftBarLayout compute(int nameLabelTop, bool wordFile, bool excelFile, bool media);
};

} // namespace kvq
