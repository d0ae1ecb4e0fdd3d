// SPDX-License-Identifier: MIT
// The command line's checks, error form and help text: every refused
// argument is one line that names the flag, what it takes and what it was
// given. The help text is the whole reference (the man page is made from it):
// options with their arguments named FILE, DIR and N, the keys and the
// environment.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/core/BuildInfo.h"

namespace game {

// A whole number from `low` up (to INT_MAX), given as plain decimal digits.
// It adds nothing to the option's argument name in the help (the option's
// own text says what N is); a refusal names the range.
inline CLI::Validator WholeNumberFrom(int low) {
    std::string takes = "a whole number from " + std::to_string(low);
    return CLI::Validator(
        [low, takes](std::string& given) -> std::string {
            std::string quoted = "\"" + given + "\"";
            size_t first = !given.empty() && (given[0] == '+' || given[0] == '-') ? 1 : 0;
            bool digitsOnly =
                given.size() > first && given.find_first_not_of("0123456789", first) == std::string::npos;
            if (!digitsOnly) {
                char* end = nullptr;
                std::strtod(given.c_str(), &end);
                bool isNumber = !given.empty() && end && *end == '\0';
                return quoted + (isNumber ? " is not a whole number" : " is not a number") + "; it takes " +
                       takes;
            }
            errno = 0;
            long long value = std::strtoll(given.c_str(), nullptr, 10);
            if ((errno == ERANGE && value > 0) || value > INT_MAX)
                return given + " is too large; it takes " + takes + " to " + std::to_string(INT_MAX);
            if (value < low)
                return given + " is out of range; it takes " + takes;
            return {};
        },
        "");
}

// A check that adds nothing to the option's argument name in the help.
inline CLI::Validator Quiet(CLI::Validator check) {
    check.description("");
    return check;
}

// The help's last part: the keys and the environment variables read.
inline std::string HelpFooter() {
    std::string keys =
        "Keys:\n"
        "  Tab, Shift+Tab, arrows      Move the focus ring between buttons (and magnets in play)\n"
        "  Return, Space               Press the button or switch the magnet in the ring\n"
        "  1-9                         Switch a magnet, counted as seen: rows from the top, left\n"
        "                              to right\n"
        "  S                           Press the shutdown button\n"
        "  Esc                         Back: pause the game, close a screen, leave\n"
        "  F11                         Switch between window and fullscreen\n"
        "\n"
        "Game controller:\n"
        "  D-pad, left stick           Move the focus ring\n"
        "  A                           Press, or switch the magnet in the ring\n"
        "  B                           Back\n"
        "  X                           Press the shutdown button\n"
        "  Start                       Pause and resume\n";
    if (zv::BuildInfo::isDevelopmentBuild)
        keys += "  A                           Change the sky and the worn skin (development builds)\n";
    return keys +
           "\n"
           "Environment:\n"
           "  ZORVANE_DATA_DIR            Folder for saves when --data-dir is not given\n"
           "  XDG_DATA_HOME               Saves go to $XDG_DATA_HOME/zorvane (default ~/.local/share)\n"
           "  ZORVANE_ASSETS              Read the game's content from this folder instead of the\n"
           "                              installed one\n";
}

// "zorvane: <what went wrong> (see --help)", one line.
inline std::string OneLineFailure(const CLI::App*, const CLI::Error& e) {
    return std::string("zorvane: ") + e.what() + " (see --help)\n";
}

}  // namespace game
