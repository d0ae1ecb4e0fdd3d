// The command line's checks and error form: every refused argument is one
// line that names the flag, what it takes and what it was given.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <CLI/CLI.hpp>

namespace game {

// A whole number from `low` up (to INT_MAX), given as plain decimal digits.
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
        takes);
}

// "zorvane: <what went wrong> (see --help)", one line.
inline std::string OneLineFailure(const CLI::App*, const CLI::Error& e) {
    return std::string("zorvane: ") + e.what() + " (see --help)\n";
}

}  // namespace game
