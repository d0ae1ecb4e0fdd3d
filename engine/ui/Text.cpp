// SPDX-License-Identifier: MIT
#include "engine/ui/Text.h"

#include "engine/core/Catalogue.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

// Turns a label's string into the lines to show and its anchor into fractions of the rectangle.
// Lines() splits what shownText() returns, so the translation decides the line count. The two
// align methods decode TextAnchor by position, three to a row, so reordering the enum would break
// them.
const std::string& Text::shownText() const {
    return Catalogue::Translate(text);
}

std::vector<std::string> Text::Lines() const {
    const std::string& text = shownText();
    std::vector<std::string> lines;
    size_t start = 0;
    // Runs at least once, so an empty string gives one empty line, and "a\n" gives "a" and an
    // empty line.
    while (true) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Drops the carriage return that a "\r\n" break leaves behind.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

float Text::horizontalAlign() const {
    // MIDDLE_RIGHT is 5: 5 % 3 = 2, which gives 1.
    return static_cast<float>(static_cast<int>(alignment) % 3) * 0.5f;
}

float Text::verticalAlign() const {
    // MIDDLE_RIGHT is 5: 5 / 3 = 1, which gives 0.5; the upper row gives 1.
    return 1.0f - static_cast<float>(static_cast<int>(alignment) / 3) * 0.5f;
}

ZV_REGISTER_TYPE(Text) {
    TypeRegistry::Get().RegisterEnum<TextAnchor>({{"UPPER_LEFT", TextAnchor::UPPER_LEFT},
                                                  {"UPPER_CENTER", TextAnchor::UPPER_CENTER},
                                                  {"UPPER_RIGHT", TextAnchor::UPPER_RIGHT},
                                                  {"MIDDLE_LEFT", TextAnchor::MIDDLE_LEFT},
                                                  {"MIDDLE_CENTER", TextAnchor::MIDDLE_CENTER},
                                                  {"MIDDLE_RIGHT", TextAnchor::MIDDLE_RIGHT},
                                                  {"LOWER_LEFT", TextAnchor::LOWER_LEFT},
                                                  {"LOWER_CENTER", TextAnchor::LOWER_CENTER},
                                                  {"LOWER_RIGHT", TextAnchor::LOWER_RIGHT}});
    type.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("alignment", &Text::alignment);
}

}  // namespace zv
