// SPDX-License-Identifier: MIT
#include "engine/platform/UrlRequest.h"
#include "engine/core/FileRead.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Paths.h"
#include "engine/platform/Worker.h"

namespace zv {

namespace fs = std::filesystem;

namespace {
// Fetches a URL's text and completes the request on the main thread. The scheme picks the route:
// HTTP requests go to HttpGetAsync, file URLs are read on the worker, and others get an error.
// Callbacks hold a shared pointer, so a request outlives a caller that drops it. done_ is set
// last, after the text or error is in place.
constexpr const char* FILE_SCHEME = "file://";

// Reads a file of the data folder; the error text says why not.
void ReadDataFile(const std::string& url, std::string& text, std::string& error) {
    std::string path = url.substr(std::string(FILE_SCHEME).size());
    std::error_code ec;
    fs::path data = fs::weakly_canonical(Paths::DataFolder(), ec);
    fs::path file = fs::weakly_canonical(path, ec);
    // Both paths are resolved first, so ".." and symbolic links count by where they lead. The
    // comparison goes by whole path components: with the folder /srv/data, /srv/data/a.txt matches
    // to the end, while /srv/data2/a.txt stops at data2 and is refused.
    auto [dataEnd, fileIt] = std::mismatch(data.begin(), data.end(), file.begin(), file.end());
    if (ec || dataEnd != data.end()) {
        error = "refused: " + url + " is outside the data folder";
        return;
    }
    std::string why;
    switch (ReadWholeFile(file.string(), UrlRequest::MAX_BYTES, text, why)) {
        case FileReadResult::READ:
            return;
        case FileReadResult::ABSENT:
            error = "file not found: " + file.string();
            return;
        case FileReadResult::REFUSED:
            error = file.string() + " " + why;
            return;
    }
}
}  // namespace

std::string UrlRequest::DataUrl(const std::string& relative) {
    std::string rel = relative;
    // Leading slashes are dropped so exactly one separates folder and file: "//a/b.json" and
    // "a/b.json" give the same URL.
    while (!rel.empty() && rel.front() == '/')
        rel.erase(rel.begin());
    return std::string(FILE_SCHEME) + Paths::DataFolder() + "/" + rel;
}

std::shared_ptr<UrlRequest> UrlRequest::Get(const std::string& url) {
    return Get(url, HttpOptions{});
}

std::shared_ptr<UrlRequest> UrlRequest::Get(const std::string& url, const HttpOptions& http) {
    auto request = std::make_shared<UrlRequest>();
    request->url_ = url;
    if (IsHttpUrl(url)) {
        HttpGetAsync(url, http, [request](HttpResult result) {
            request->text_ = std::move(result.body);
            request->error_ = std::move(result.error);
            request->status_ = result.status;
            request->done_ = true;
        });
        return request;
    }
    if (url.rfind(FILE_SCHEME, 0) != 0) {
        // Still completes on a later frame, like any other request.
        MainThread::Post([request] {
            request->error_ = "unsupported URL: " + request->url_;
            request->done_ = true;
        });
        return request;
    }
    Worker::Post([request] {
        // The worker fills local strings and the main thread moves them into the request, so its
        // result fields are written on one thread and need no lock.
        std::string text, error;
        ReadDataFile(request->url_, text, error);
        MainThread::Post([request, text = std::move(text), error = std::move(error)]() mutable {
            request->text_ = std::move(text);
            request->error_ = std::move(error);
            request->done_ = true;
        });
    });
    return request;
}

}  // namespace zv
