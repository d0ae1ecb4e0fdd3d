// SPDX-License-Identifier: MIT
// The one test of what may be fetched, shared by the desktop's libcurl form
// and the browser's.
#include <cctype>
#include <string>

#include "engine/platform/Http.h"

namespace zv {

bool IsHttpUrl(const std::string& url) {
    std::string head;
    for (char ch : url.substr(0, 8))
        head += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

}  // namespace zv
