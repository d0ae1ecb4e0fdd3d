/*
 * Parses JSON text without letting a syntax error escape as an exception, turning the parser's
 * byte position into a line and column.
 */
#include "engine/resources/JsonText.h"

namespace zv {

std::optional<nlohmann::json> ParseJsonText(const std::string& text, std::string& error) {
    // nlohmann reports syntax errors by exception only; it stays inside this function.
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        size_t byte = e.byte == 0 ? 0 : e.byte - 1;
        size_t line = 1, column = 1;
        for (size_t i = 0; i < byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        auto colon = what.rfind(": ");
        error = "line " + std::to_string(line) + ", column " + std::to_string(column) + " (byte " +
                std::to_string(e.byte) + "): " + (colon == std::string::npos ? what : what.substr(colon + 2));
        return std::nullopt;
    }
}

}  // namespace zv
