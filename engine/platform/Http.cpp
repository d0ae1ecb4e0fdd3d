// SPDX-License-Identifier: MIT
#include "engine/platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/core/MainThread.h"
#include "engine/platform/ServiceThread.h"

namespace zv {

namespace {

// Set when the process ends: a transfer in flight is abandoned at once.
std::atomic<bool> abandon{false};

// The destructor's body runs before the member is destroyed, so `abandon` is already set when the
// thread is joined and a running transfer cannot hold up the exit.
struct HttpThread {
    ServiceThread thread;
    ~HttpThread() { abandon = true; }
};
HttpThread& Thread() {
    static HttpThread t;
    return t;
}

struct Transfer {
    std::string body;
    size_t maxBytes = 0;
    bool tooLarge = false;
};

// Called by libcurl for each piece of the body. With a limit of 10 bytes and 8 stored, a piece of
// 3 is refused, while one of 2 just fits. The flag lets HttpGet tell this stop from other write
// errors.
size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

// A result other than zero makes libcurl abort the transfer.
int Progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return abandon.load() ? 1 : 0;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Never returns less than 1, because libcurl reads a timeout of 0 as "use the default" or "no
// limit". So 0 gives 1 and 2.5 gives 2500.
long Millis(double seconds) {
    return static_cast<long>(std::max(seconds, 0.001) * 1000.0);
}

}  // namespace

void PostHttpJob(std::function<void()> job) {
    // libcurl (and the TLS library under it) is set up here, on the caller's
    // thread, before the HTTP thread exists: its exit-time clean-up then runs
    // after the thread has been joined, never under a transfer.
    GlobalInit();
    Thread().thread.Post(0.0, std::move(job));
}

// The transfer blocks the HTTP thread, not the caller; `done` is then posted to the main thread,
// for failures as well.
void HttpGetAsync(const std::string& url, const HttpOptions& options, std::function<void(HttpResult)> done) {
    PostHttpJob([url, options, done = std::move(done)]() mutable {
        HttpResult result = HttpGet(url, options);
        MainThread::Post(
            [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
    });
}

// Blocks until the transfer ends. A failure comes back in `error` with an empty body.
HttpResult HttpGet(const std::string& url, const HttpOptions& options) {
    HttpResult result;
    if (!IsHttpUrl(url)) {
        result.error = "unsupported URL (http and https only): " + url;
        return result;
    }
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "HTTP: cannot start a transfer";
        return result;
    }
    Transfer transfer;
    transfer.maxBytes = options.maxBytes;
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects get the same limit, so a server cannot lead the transfer to another kind of URL.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(std::max(options.maxRedirects, 0)));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, Millis(options.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, Millis(options.totalTimeoutSeconds));
    // Refuses an answer whose announced length is too large; Write catches one that announces
    // none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Without this libcurl would not call Progress, and `abandon` would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Zorvane");
    CURLcode code = curl_easy_perform(curl);
    // Has to be read before the clean-up frees the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_cleanup(curl);

    // Tested first, since a stop by Write also gives an error code, whose text would hide the real
    // cause.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = "HTTP: the answer is larger than " + std::to_string(options.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        result.error = std::string("HTTP: ") + (errorText[0] ? errorText : curl_easy_strerror(code));
    } else if (result.status >= 400) {
        result.error = "HTTP " + std::to_string(result.status);
    }
    // An HTTP error such as 404 keeps its status but loses its body.
    if (!result.error.empty())
        result.body.clear();
    else
        result.body = std::move(transfer.body);
    return result;
}

}  // namespace zv
