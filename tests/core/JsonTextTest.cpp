// SPDX-License-Identifier: MIT
// The one JSON reader: every failure comes back as an error text, nothing
// throws, and nesting past the bound is refused before it is walked.
#include <gtest/gtest.h>

#include "engine/core/JsonText.h"

namespace {

// Feeds texts to zv::ParseJsonText and checks both ways it answers: a document, or an empty
// optional with the reason written to error. The helper here wraps a value in depth pairs of
// square brackets, to land exactly on the nesting bound or one past it. The bad texts form a table
// run by one parameterized test.
std::string Nested(int depth, const std::string& inner = "1") {
    return std::string(static_cast<size_t>(depth), '[') + inner +
           std::string(static_cast<size_t>(depth), ']');
}

struct BadCase {
    const char* name;
    std::string text;
    const char* reason;  // a piece of the error text
};

class JsonTextBadTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(JsonTextBadTest, ComesBackAsAnErrorWithoutThrowing) {
    std::string error;
    std::optional<nlohmann::json> doc;
    EXPECT_NO_THROW(doc = zv::ParseJsonText(GetParam().text, error));
    EXPECT_FALSE(doc.has_value());
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// The run of 100 opening braces is broken JSON from its second character on, yet the depth message
// is expected, so depth is checked ahead of the grammar.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonTextBadTest,
    ::testing::Values(BadCase{"NumberBeyondDouble", "1e999", "1e999"},
                      BadCase{"NumberBeyondDoubleInAField", R"({"a":1e400})", "1e400"},
                      BadCase{"NegativeBeyondDouble", R"({"level":-1e999})", "-1e999"},
                      BadCase{"CutShort", "{\"a\":\n[1,", "line 2"},
                      BadCase{"OneLevelTooDeep", Nested(zv::MAX_JSON_DEPTH + 1), "nested deeper than 64"},
                      BadCase{"FiftyThousandDeepInOneField", "{\"level\":5,\"coin\":" + Nested(50000) + "}",
                              "nested deeper than 64"},
                      BadCase{"DeepObjects", std::string(100, '{'), "nested deeper than 64"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonTextTest, NestingUpToTheBoundIsReadAndBracketsInStringsDoNotCount) {
    std::string error;
    auto deepest = zv::ParseJsonText(Nested(zv::MAX_JSON_DEPTH), error);
    ASSERT_TRUE(deepest.has_value()) << error;
    // The string holds 200 brackets, an escaped quote and two braces, 203 characters. Counted as
    // nesting, they would pass the bound of 64.
    auto quoted = zv::ParseJsonText(Nested(2, "\"" + std::string(200, '[') + "\\\"{{\""), error);
    ASSERT_TRUE(quoted.has_value()) << error;
    EXPECT_EQ((*quoted)[0][0].get<std::string>().size(), 203u);
}

}  // namespace
