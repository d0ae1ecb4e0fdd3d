// SPDX-License-Identifier: MIT
// A stage file in memory: its label, its objects in creation order and the
// template dictionary `ds` ("key;path|key;path"), which ParseDictionary turns
// into `dicts`. Stage files look like
//   {"l": "Stage 3", "ds": "1;Prefabs/Stage/Stage3|2;Prefabs/Kibbo",
//    "objs": [{"k": 1, "p": {"x": 0, "y": 0, "z": 0}, "s": {"x": 1000, ...}, "r": {...}}]}
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/play/E_Object.h"

namespace game {

class E_Environment {
public:
    // Objects one stage may hold: boards have tens. Objects piled on one
    // spot cost contacts by the square of their number (500 coins in one
    // place take 90 ms a frame, 1000 take half a second and 660 MB).
    static constexpr size_t MAX_OBJECTS = 256;

    std::string l;
    std::vector<E_Object> objs;
    std::map<int32_t, std::string> dicts;
    std::string ds;
    // The stored solution (`solution`, read by the stage tools) presses the
    // gameplay screen's shutdown button: the stage is one where the button
    // matters, which the screen shows. A missing or odd list reads false.
    bool solutionUsesShutdown = false;

    const std::string& Level() const { return l; }
    const std::vector<E_Object>& Objects() const { return objs; }

    // Reads a stage document. nullptr, with the reason in `error`, when the
    // text is not JSON, `objs` or `ds` is missing, a member has the wrong kind,
    // a coordinate is not finite or out of range, a scale axis is 0, or
    // there are more than MAX_OBJECTS objects. Other members are ignored,
    // but for a `solution` list, which only sets solutionUsesShutdown.
    static std::shared_ptr<E_Environment> FromJson(const std::string& text, std::string& error);

    // Fills `dicts` from `ds`: entries split on "|" (empty pieces kept),
    // each "key;path" with a 32-bit key that may carry white space; a later
    // entry for the same key wins; parts after a second ";" are ignored.
    // False, with the reason, for an empty entry, an entry without ";" or a
    // key that is not a 32-bit integer; `dicts` is then left empty.
    bool ParseDictionary(std::string& error);

    // The trimmed template path of a key, if the dictionary has it.
    std::optional<std::string> PathFor(int32_t key) const;

    static std::optional<int32_t> ParseKey(const std::string& text);
    static std::string Trim(const std::string& text);
};

}  // namespace game
