// SPDX-License-Identifier: MIT
// URL requests for data-folder files: read on the worker, completed on the
// main thread in a later frame; missing files and escapes give error texts.
#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "engine/platform/UrlRequest.h"
#include "engine/platform/Worker.h"
#include "tests/resources/ResourceFixture.h"

namespace zvtest {
namespace {

class UrlRequestTest : public ResourceTest {};

TEST_F(UrlRequestTest, DataFileCompletesOnTheMainThreadInALaterFrame) {
    auto request = zv::UrlRequest::Get(zv::UrlRequest::DataUrl("Notes/hello.txt"));
    // Even once the worker has read the file, completion waits for a frame.
    zv::Worker::Drain();
    EXPECT_FALSE(request->IsDone());
    Step();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->text(), "hello data\n");
}

TEST_F(UrlRequestTest, FailuresCompleteWithAnErrorText) {
    struct Case {
        std::string url;
        std::string error;
    };
    const Case cases[] = {
        {zv::UrlRequest::DataUrl("Notes/missing.txt"), "not found"},
        {"file:///etc/hostname", "outside the data folder"},
        {zv::UrlRequest::DataUrl("../Resources/Tests/Rig.json"), "outside the data folder"},
        {"file://" + zv::Paths::DataFolder() + "x/secret", "outside the data folder"},
        {"gopher://example.com/", "unsupported"},
    };
    for (const Case& c : cases) {
        auto request = zv::UrlRequest::Get(c.url);
        zv::Worker::Drain();
        EXPECT_FALSE(request->IsDone()) << c.url;
        Step();
        ASSERT_TRUE(request->IsDone()) << c.url;
        EXPECT_NE(request->error().find(c.error), std::string::npos) << c.url << ": " << request->error();
        EXPECT_TRUE(request->text().empty()) << c.url;
    }
}

}  // namespace
}  // namespace zvtest
