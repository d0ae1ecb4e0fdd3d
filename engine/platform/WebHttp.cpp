// SPDX-License-Identifier: MIT
// HTTP in the browser build: the browser's own requests (emscripten_fetch,
// an XMLHttpRequest under it), which run beside the page's frames and call
// back on the main thread between them. The rules are the desktop's: http
// and https only, an answer of status 400 or more is an error, a body over
// the limit fails the request (it is abandoned as soon as its length or its
// bytes so far pass the limit), and the total timeout bounds the exchange.
// What the browser decides for itself stays its own: redirects (only ever
// to http or https), the user agent, and whether another origin's answer
// may be read at all (that server's CORS headers). A request the browser
// refuses or cannot complete fails with one error text.
//
// The blocking HttpGet cannot exist here (a page cannot wait for the
// network); it fails at once, so the one caller that blocks (the video
// panel, which has no decoder in the browser) takes its failure path.
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/MainThread.h"
#include "engine/platform/Http.h"
#include "engine/platform/ServiceThread.h"

namespace zv {

namespace {

struct Pending {
    std::function<void(HttpResult)> done;
    size_t maxBytes = 0;
    // Set once the result is handed over; a callback after it is ignored.
    bool finished = false;
};

void Finish(Pending* pending, HttpResult result) {
    pending->finished = true;
    // Like every request, it completes at the start of a frame.
    MainThread::Post(
        [done = std::move(pending->done), result = std::move(result)]() mutable { done(std::move(result)); });
}

std::string TooLarge(size_t maxBytes) {
    return "HTTP: the answer is larger than " + std::to_string(maxBytes) + " bytes";
}

void Succeeded(emscripten_fetch_t* fetch) {
    auto* pending = static_cast<Pending*>(fetch->userData);
    if (!pending->finished) {
        HttpResult result;
        result.status = fetch->status;
        if (fetch->numBytes > pending->maxBytes)
            result.error = TooLarge(pending->maxBytes);
        else if (result.status >= 400)
            result.error = "HTTP " + std::to_string(result.status);
        else
            result.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        Finish(pending, std::move(result));
    }
    emscripten_fetch_close(fetch);
    delete pending;
}

void Failed(emscripten_fetch_t* fetch) {
    auto* pending = static_cast<Pending*>(fetch->userData);
    if (pending->finished)
        return;  // abandoned by Progress, which closes it
    HttpResult result;
    // Status 0: no answer at all (refused, unreachable, timed out, or not
    // readable from this page's origin).
    result.status = fetch->status;
    result.error = fetch->status >= 400
                       ? "HTTP " + std::to_string(fetch->status)
                       : std::string(
                             "HTTP: the browser could not complete the request (no answer, a timeout, or "
                             "the server does not let this page read it)");
    Finish(pending, std::move(result));
    emscripten_fetch_close(fetch);
    delete pending;
}

void Progress(emscripten_fetch_t* fetch) {
    auto* pending = static_cast<Pending*>(fetch->userData);
    if (pending->finished)
        return;
    // dataOffset is what has arrived so far; totalBytes the announced length
    // (0 when the server announced none).
    if (fetch->dataOffset <= pending->maxBytes && fetch->totalBytes <= pending->maxBytes)
        return;
    HttpResult result;
    result.status = fetch->status;
    result.error = TooLarge(pending->maxBytes);
    Finish(pending, std::move(result));
    // The request is abandoned: its XMLHttpRequest stopped, then the fetch
    // closed (which calls Failed, which sees it finished).
    EM_ASM(
        {
            var xhr = Fetch.xhrs[$0 - 1];
            if (xhr)
                xhr.abort();
        },
        fetch->id);
    emscripten_fetch_close(fetch);
    delete pending;
}

}  // namespace

void PostHttpJob(std::function<void()> job) {
    static ServiceThread thread;
    thread.Post(0.0, std::move(job));
}

void HttpGetAsync(const std::string& url, const HttpOptions& options, std::function<void(HttpResult)> done) {
    if (!IsHttpUrl(url)) {
        HttpResult result;
        result.error = "unsupported URL (http and https only): " + url;
        MainThread::Post(
            [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
        return;
    }
    auto* pending = new Pending{std::move(done), options.maxBytes, false};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned>(std::max(options.totalTimeoutSeconds, 0.001) * 1000.0);
    attr.withCredentials = false;  // no cookies, as on the desktop
    attr.userData = pending;
    attr.onsuccess = Succeeded;
    attr.onerror = Failed;
    attr.onprogress = Progress;
    if (!emscripten_fetch(&attr, url.c_str())) {
        HttpResult result;
        result.error = "HTTP: the browser could not start the request";
        Finish(pending, std::move(result));
        delete pending;
    }
}

HttpResult HttpGet(const std::string& url, const HttpOptions&) {
    HttpResult result;
    result.error = IsHttpUrl(url) ? "HTTP: a blocking request is not available in the browser build"
                                  : "unsupported URL (http and https only): " + url;
    return result;
}

}  // namespace zv
