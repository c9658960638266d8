// The pictures of buttons/ as the checker and `new` meet them: each named as
// the program loads it, with the control that shows it and when. Derived from
// the collection's shape (browser/shape.h), in its order: the headers first,
// then each button plain and lit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "browser/shape.h"

namespace skarvel::tool {

struct ButtonPicture {
    std::string name;     // "buttons\demo_red.jpg"
    std::string control;  // "demo"
    std::string when;     // for messages: when the program loads it
};

inline std::vector<ButtonPicture> button_pictures() {
    std::vector<ButtonPicture> pictures;
    for (int row = 0; row < shape::category_count; ++row) {
        if (shape::header_of(row) != row) continue;
        std::string words;
        for (int other = row; other < shape::category_count; ++other)
            if (shape::header_of(other) == row)
                words += (words.empty() ? "" : " or ") + std::string(shape::categories[other].word);
        pictures.push_back({std::string(shape::categories[row].header_picture), std::string(shape::header_control),
                            "a click on " + words});
    }
    for (const shape::Category& category : shape::categories) {
        const std::string button(category.button), word(category.word);
        pictures.push_back({std::string(category.plain_picture), button, "the pointer leaving " + word});
        pictures.push_back({std::string(category.lit_picture), button, "the pointer over " + word});
    }
    return pictures;
}

}  // namespace skarvel::tool
