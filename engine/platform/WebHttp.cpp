// SPDX-License-Identifier: MIT
// HTTP in the browser build: left out. A page can only fetch
// asynchronously (and across origins only where the server allows it),
// while HttpGet blocks its caller, which needs threads the page does not
// have. The game's only HTTP use, the cross-promotion list and its video, is
// off in the shipped settings; here every request completes on the main
// thread with one error text, so a caller takes its usual failure path
// (UrlRequest's error, the video panel hiding itself).
#include <cctype>

#include "engine/platform/Http.h"
#include "engine/platform/ServiceThread.h"

namespace zv {

bool IsHttpUrl(const std::string& url) {
    std::string head;
    for (char ch : url.substr(0, 8))
        head += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

void PostHttpJob(std::function<void()> job) {
    static ServiceThread thread;
    thread.Post(0.0, std::move(job));
}

HttpResult HttpGet(const std::string& url, const HttpOptions&) {
    HttpResult result;
    result.error = IsHttpUrl(url) ? "HTTP: not available in the browser build"
                                  : "unsupported URL (http and https only): " + url;
    return result;
}

}  // namespace zv
