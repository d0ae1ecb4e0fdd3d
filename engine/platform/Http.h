// SPDX-License-Identifier: MIT
// HTTP GET, for UrlRequest's http:// and https:// URLs: through libcurl on
// the desktop, through the browser's own requests (emscripten_fetch) in the
// browser build (WebHttp.cpp).
//
// On the desktop requests run one after another on an HTTP thread of their
// own (never the worker, whose file reads headless frames wait for), and
// complete on the main thread. Only http and https are spoken, redirects included (a
// redirect to file: or any other scheme fails the request); a connect
// timeout, a total timeout and a body limit bound every request; an HTTP
// status of 400 or more is an error. Every failure comes back as an error
// text, never as a body.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace zv {

struct HttpOptions {
    double connectTimeoutSeconds = 5.0;
    double totalTimeoutSeconds = 15.0;
    // Larger bodies fail the request.
    size_t maxBytes = 1024 * 1024;
    int maxRedirects = 3;
};

struct HttpResult {
    long status = 0;
    std::string body;
    // Empty on success.
    std::string error;
};

// Starts a GET; `done` gets its result on the main thread, at the start of
// a later frame. Any URL that is not http or https fails there too.
void HttpGetAsync(const std::string& url, const HttpOptions& options, std::function<void(HttpResult)> done);

// Blocks the calling thread for the whole exchange (the HTTP thread calls
// it). The browser build cannot block: there it fails with an error text.
HttpResult HttpGet(const std::string& url, const HttpOptions& options);

// Whether the URL is one HttpGet speaks (http:// or https://).
bool IsHttpUrl(const std::string& url);

// Runs a job on the HTTP thread.
void PostHttpJob(std::function<void()> job);

}  // namespace zv
