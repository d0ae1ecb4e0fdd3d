// SPDX-License-Identifier: MIT
// A small HTTP/1.1 server on 127.0.0.1 for tests of the HTTP client and
// what stands on it. Each connection gets one answer from the handler (a
// status, headers, a body, an optional delay before answering) and is then
// closed. The requests' targets are recorded in order.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zvtest {

class TestHttpServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        // Seconds to wait before answering (the wait ends early on Stop()).
        double delaySeconds = 0.0;
    };
    using Handler = std::function<Response(const std::string& target)>;

    // Listens on `port` (0: any free port) until Stop() or destruction.
    explicit TestHttpServer(Handler handler, int port = 0);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool ok() const { return listenFd_ >= 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string base() const;
    void Stop();
    // Request targets seen so far ("/path?query").
    std::vector<std::string> targets() const;
    void SetHandler(Handler handler);

private:
    void Loop();
    void Serve(int fd);

    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<std::string> targets_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace zvtest
