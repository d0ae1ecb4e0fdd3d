// An asynchronous GET of a URL. Today it serves file:// URLs inside the
// read-only data folder (see DataUrl); the work happens on a worker thread
// and the request completes on the main thread, at the start of a later
// frame, with its text or an error text. Anything outside the data folder is
// refused.
#pragma once

#include <memory>
#include <string>

#include "engine/core/AsyncRequest.h"

namespace zv {

class UrlRequest : public AsyncRequest {
public:
    static std::shared_ptr<UrlRequest> Get(const std::string& url);
    // "file://<data folder>/<relative>": the URL of a file in the data folder.
    static std::string DataUrl(const std::string& relative);

    bool IsDone() const override { return done_; }
    const std::string& url() const { return url_; }
    // Empty on success.
    const std::string& error() const { return error_; }
    const std::string& text() const { return text_; }

    // Largest body accepted; bigger answers fail with an error.
    static constexpr size_t MAX_BYTES = 8 * 1024 * 1024;

private:
    std::string url_;
    std::string error_;
    std::string text_;
    bool done_ = false;
};

}  // namespace zv
