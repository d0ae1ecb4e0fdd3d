// SPDX-License-Identifier: MIT
// An asynchronous GET of a URL: file:// URLs inside the read-only data
// folder (see DataUrl), read on the worker thread, and http:// and https://
// URLs, fetched through HttpGetAsync (libcurl on the HTTP thread, or the
// browser's own requests; Http.h). The request completes on the main
// thread, at the start of a later frame, with its text or an error text.
// Files outside the data folder and other schemes are refused.
#pragma once

#include <memory>
#include <string>

#include "engine/core/AsyncRequest.h"
#include "engine/platform/Http.h"

namespace zv {

class UrlRequest : public AsyncRequest {
public:
    static std::shared_ptr<UrlRequest> Get(const std::string& url);
    // Timeouts and the body limit apply to http and https only.
    static std::shared_ptr<UrlRequest> Get(const std::string& url, const HttpOptions& http);
    // "file://<data folder>/<relative>": the URL of a file in the data folder.
    static std::string DataUrl(const std::string& relative);

    bool IsDone() const override { return done_; }
    const std::string& url() const { return url_; }
    // Empty on success.
    const std::string& error() const { return error_; }
    const std::string& text() const { return text_; }
    // The HTTP status of an http/https answer (0 when none came).
    long status() const { return status_; }

    // Largest body accepted; bigger answers fail with an error.
    static constexpr size_t MAX_BYTES = 8 * 1024 * 1024;

private:
    std::string url_;
    std::string error_;
    std::string text_;
    long status_ = 0;
    bool done_ = false;
};

}  // namespace zv
