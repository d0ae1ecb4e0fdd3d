// SPDX-License-Identifier: MIT
#include "tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace zvtest {

namespace {
// Answers HTTP requests on a loopback socket from one background thread. The constructor binds and
// starts Loop, which accepts a connection, lets Serve read the request and send the handler's
// answer, and closes it before taking the next. The mutex guards the handler and the recorded
// targets, which the test's thread may use meanwhile. An atomic flag ends the waits when Stop is
// called.
const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// One send may take only part of the data, so this loops until all is gone and gives up quietly on
// an error. MSG_NOSIGNAL keeps a client that hung up from ending the test program with SIGPIPE.
void SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}
}  // namespace

TestHttpServer::TestHttpServer(Handler handler, int port) : handler_(std::move(handler)) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return;
    // Lets a fixed port be bound again while old connections on it are still in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return;
    }
    // With port 0 the system picks the port, so the real number is read back from the socket.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Set before the thread starts, because Loop polls it right away.
    listenFd_ = fd;
    thread_ = std::thread([this] { Loop(); });
}

TestHttpServer::~TestHttpServer() {
    Stop();
}

std::string TestHttpServer::base() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

// Joins before closing, so Loop never polls a closed descriptor. A second call finds nothing to
// join or close.
void TestHttpServer::Stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
}

std::vector<std::string> TestHttpServer::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

void TestHttpServer::SetHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void TestHttpServer::Loop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // Wakes at least every 20 ms to look at the stop flag.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0)
            continue;
        Serve(fd);
        ::close(fd);
    }
}

void TestHttpServer::Serve(int fd) {
    std::string request;
    char buffer[4096];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           !stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<size_t>(n));
    }
    // "GET <target> HTTP/1.1"
    size_t a = request.find(' ');
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, which gives the six characters
    // "/a?b=1". With fewer than two spaces the target is empty.
    size_t b = a == std::string::npos ? a : request.find(' ', a + 1);
    std::string target = b == std::string::npos ? std::string() : request.substr(a + 1, b - a - 1);
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        targets_.push_back(target);
        // Copied so that the handler runs without the lock and may itself call targets() or
        // SetHandler().
        handler = handler_;
    }
    Response r = handler ? handler(target) : Response{404, "", {}, 0.0};
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(r.delaySeconds);
    while (std::chrono::steady_clock::now() < until && !stop_)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (stop_)
        return;
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
    head += "Content-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [k, v] : r.headers)
        head += k + ": " + v + "\r\n";
    head += "\r\n";
    SendAll(fd, head + r.body);
}

}  // namespace zvtest
