// Parsing JSON text with a position for error messages.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zv {

// The parsed document, or nullopt with `error` set to "line L, column C: why".
std::optional<nlohmann::json> ParseJsonText(const std::string& text, std::string& error);

}  // namespace zv
