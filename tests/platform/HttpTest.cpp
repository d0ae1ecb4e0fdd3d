// SPDX-License-Identifier: MIT
// HTTP GET through UrlRequest against a server on 127.0.0.1 that the test
// starts: completion on the main thread, errors as texts, the bounds.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/PlatformEvents.h"
#include "engine/platform/UrlRequest.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHttpServer.h"

namespace zvtest {
namespace {

using Response = TestHttpServer::Response;

// Runs real HTTP requests against a local server and steps frames until each one completes. The
// HTTP work goes on in its own thread, but a request turns done only when a frame runs, so the
// tests alternate short sleeps with steps. The server's handler decides status, body, headers and
// delay, and the tests then read the request's error, text and status, or the targets that the
// server recorded.
class HttpTest : public EngineTest {
protected:
    // Frames until the request is done, with real time for the HTTP thread.
    bool Finish(const std::shared_ptr<zv::UrlRequest>& request, double seconds = 10.0) {
        // A steady clock bounds the wait, so a request that never completes makes this return
        // false instead of hanging the suite.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Step();
        }
        return request->IsDone();
    }
};

TEST_F(HttpTest, BodyArrivesOnTheMainThreadInALaterFrame) {
    TestHttpServer server([](const std::string&) { return Response{200, "[1,2,3]", {}, 0.0}; });
    ASSERT_TRUE(server.ok());
    auto request = zv::UrlRequest::Get(server.base() + "/list?x=1");
    // Not before a frame has run, however fast the answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The sleep gave the answer time to arrive, but no Step has run since Get, so the request must
    // still be pending.
    EXPECT_FALSE(request->IsDone());
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->text(), "[1,2,3]");
    EXPECT_EQ(request->status(), 200);
    EXPECT_EQ(server.targets(), std::vector<std::string>{"/list?x=1"});
}

// Every failure is an error text with no body.
struct FailureCase {
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters
    // and digits.
    const char* name;
    Response response;
    zv::HttpOptions options;
    // Matched as a part of the error, so the rest of the message may vary.
    const char* error;
};

class HttpFailureTest : public HttpTest, public ::testing::WithParamInterface<FailureCase> {};

zv::HttpOptions Options(double total, size_t maxBytes) {
    zv::HttpOptions o;
    o.totalTimeoutSeconds = total;
    o.maxBytes = maxBytes;
    return o;
}

TEST_P(HttpFailureTest, ComesBackAsAnErrorText) {
    const FailureCase& c = GetParam();
    TestHttpServer server([&](const std::string&) { return c.response; });
    ASSERT_TRUE(server.ok());
    auto request = zv::UrlRequest::Get(server.base() + "/x", c.options);
    ASSERT_TRUE(Finish(request));
    EXPECT_NE(request->error().find(c.error), std::string::npos) << request->error();
    EXPECT_TRUE(request->text().empty());
}

// Empty options keep the defaults. SlowServer answers after 3 s against a limit of 0.3 s, and
// TooLarge sends 5000 bytes against a limit of 1000, so each trips its own bound and not the
// other. The last case shows that a redirect cannot lead from HTTP to a local file.
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpFailureTest,
    ::testing::Values(FailureCase{"NotFound", {404, "missing", {}, 0.0}, {}, "HTTP 404"},
                      FailureCase{"ServerError", {500, "oops", {}, 0.0}, {}, "HTTP 500"},
                      FailureCase{"SlowServer", {200, "[]", {}, 3.0}, Options(0.3, 1024), "timed out"},
                      FailureCase{"TooLarge",
                                  {200, std::string(5000, 'x'), {}, 0.0},
                                  Options(5.0, 1000),
                                  "larger than 1000"},
                      FailureCase{"RedirectToAFile",
                                  {302, "", {{"Location", "file:///etc/hostname"}}, 0.0},
                                  {},
                                  "Protocol \"file\" not supported"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpTest, RedirectToAnotherHttpUrlIsFollowed) {
    // Declared before origin, whose handler holds a reference to it: locals are destroyed in
    // reverse order, so target outlives that handler.
    TestHttpServer target([](const std::string&) { return Response{200, "here", {}, 0.0}; });
    TestHttpServer origin([&](const std::string&) {
        return Response{302, "", {{"Location", target.base() + "/moved"}}, 0.0};
    });
    auto request = zv::UrlRequest::Get(origin.base() + "/old");
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->text(), "here");
    EXPECT_EQ(target.targets(), std::vector<std::string>{"/moved"});
}

TEST_F(HttpTest, NothingListeningIsAnError) {
    int port;
    {
        TestHttpServer gone([](const std::string&) { return Response{}; });
        // The port number outlives the server, which is gone at the end of this block, so the
        // request below finds nobody listening there.
        port = gone.port();
    }
    auto request = zv::UrlRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/x");
    ASSERT_TRUE(Finish(request));
    EXPECT_NE(request->error(), "");
    // No response arrived, so there is no HTTP status to report.
    EXPECT_EQ(request->status(), 0);
}

// The HTTP thread is not the worker: a slow server does not hold back the
// file reads that headless frames wait for.
TEST_F(HttpTest, ASlowServerDoesNotHoldBackFrames) {
    TestHttpServer server([](const std::string&) { return Response{200, "late", {}, 2.0}; });
    auto request = zv::UrlRequest::Get(server.base() + "/slow");
    auto start = std::chrono::steady_clock::now();
    Step(10);
    // The answer is held back for 2 s, so ten frames that waited for it could not finish within
    // 1.5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_FALSE(request->IsDone());
    // The request is still open here; the test ends without waiting for its answer.
    server.Stop();
}

}  // namespace
}  // namespace zvtest
