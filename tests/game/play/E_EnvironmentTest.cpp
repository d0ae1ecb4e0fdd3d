// SPDX-License-Identifier: MIT
// The stage document and its template dictionary, read without an engine.
#include <gtest/gtest.h>

#include "game/play/E_Environment.h"

namespace {

using game::E_Environment;

// Hands dictionary strings and stage JSON straight to E_Environment and checks what it keeps,
// ignores and refuses. FromJson reads the document but leaves dicts empty; ParseDictionary is a
// separate call that fills it from ds, and PathFor then looks up a key. Each case of the table
// gives one string and its expected outcome, with the key and path compared only when the string
// is accepted.
struct DictionaryCase {
    const char* ds;
    bool ok;
    int key;
    const char* path;  // trimmed path of `key` when ok
};

class DictionaryTest : public ::testing::TestWithParam<DictionaryCase> {};

TEST_P(DictionaryTest, ParsesOrRefuses) {
    const DictionaryCase& c = GetParam();
    E_Environment env;
    env.ds = c.ds;
    std::string error;
    EXPECT_EQ(env.ParseDictionary(error), c.ok) << c.ds << ": " << error;
    if (c.ok) {
        ASSERT_TRUE(env.PathFor(c.key).has_value()) << c.ds;
        EXPECT_EQ(*env.PathFor(c.key), c.path);
    } else {
        EXPECT_FALSE(error.empty());
        // A refusal keeps nothing, not even good entries: "1;Prefabs/Coin|" has a valid first
        // entry, but the empty one after it refuses the whole string.
        EXPECT_TRUE(env.dicts.empty());
    }
}

// A repeated key takes its last path, and text after a second semicolon is dropped. Keys must fit
// in 32 bits signed: -2147483648 passes and 2147483648 is one too many. The lowest key is written
// as -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
INSTANTIATE_TEST_SUITE_P(
    Grammar, DictionaryTest,
    ::testing::Values(DictionaryCase{"1;Prefabs/Coin", true, 1, "Prefabs/Coin"},
                      DictionaryCase{" 4 ;  Prefabs/Obstacle \t|1;Prefabs/Coin", true, 4, "Prefabs/Obstacle"},
                      DictionaryCase{"4;Prefabs/Coin|4;Prefabs/Obstacle", true, 4, "Prefabs/Obstacle"},
                      DictionaryCase{"-2147483648;Prefabs/Coin", true, -2147483647 - 1, "Prefabs/Coin"},
                      DictionaryCase{"+7;Prefabs/Coin;ignored;too", true, 7, "Prefabs/Coin"},
                      DictionaryCase{"1;Prefabs/Coin|", false, 0, ""},
                      DictionaryCase{"|1;Prefabs/Coin", false, 0, ""},
                      DictionaryCase{"1;Prefabs/Coin||2;Prefabs/Bomb", false, 0, ""},
                      DictionaryCase{"", false, 0, ""}, DictionaryCase{"1 Prefabs/Coin", false, 0, ""},
                      DictionaryCase{"one;Prefabs/Coin", false, 0, ""},
                      DictionaryCase{"1 2;Prefabs/Coin", false, 0, ""},
                      DictionaryCase{"2147483648;Prefabs/Coin", false, 0, ""},
                      DictionaryCase{";Prefabs/Coin", false, 0, ""}));

TEST(DictionaryTest, KeepsThePathUntrimmedAndTrimsItWhenUsed) {
    E_Environment env;
    env.ds = "3; Prefabs/Wall ";
    std::string error;
    ASSERT_TRUE(env.ParseDictionary(error));
    EXPECT_EQ(env.dicts.at(3), " Prefabs/Wall ");
    EXPECT_EQ(*env.PathFor(3), "Prefabs/Wall");
    EXPECT_FALSE(env.PathFor(4).has_value());
}

TEST(StageDocumentTest, ReadsRecordsAndTreatsAbsentVectorsAsZero) {
    std::string error;
    auto env = E_Environment::FromJson(
        R"({"l":"Stage 9","ds":"1;A","extra":5,"objs":[{"k":1,"p":{"x":1500,"y":0,"z":-250.5},"r":{"y":90000}},{"k":-3}]})",
        error);
    ASSERT_NE(env, nullptr) << error;
    EXPECT_EQ(env->Level(), "Stage 9");
    ASSERT_EQ(env->Objects().size(), 2u);
    EXPECT_EQ(env->Objects()[0].Position(), glm::vec3(1500.0f, 0.0f, -250.5f));
    EXPECT_EQ(env->Objects()[0].Rotation(), glm::vec3(0.0f, 90000.0f, 0.0f));
    // An absent scale reads as 0 and not as 1, so code that uses it has to expect zero.
    EXPECT_EQ(env->Objects()[0].Scale(), glm::vec3(0.0f));
    EXPECT_EQ(env->Objects()[1].Key(), -3);
    EXPECT_TRUE(env->dicts.empty());
}

TEST(StageDocumentTest, KnowsWhetherItsStoredSolutionPressesTheShutdown) {
    struct Case {
        const char* solution;
        bool shutdown;
    };
    for (const Case& c :
         {Case{nullptr, false}, Case{R"([[0,1.5],[1,0.5]])", false},
          Case{R"([[1,0.3],["shutdown",0.8],[2,2.7]])", true}, Case{R"([["shutdown",0]])", true},
          // Odd lists read as no press and never stop the stage.
          Case{R"("shutdown")", false}, Case{R"({"shutdown":1})", false}, Case{R"([[],"x",[2]])", false},
          Case{R"([["Shutdown",0.5]])", false}}) {
        // The object is left open here so that the solution can be added before the closing brace;
        // a null case gives a document with no solution key at all.
        std::string text = R"({"ds":"1;A","objs":[])";
        if (c.solution)
            text += std::string(R"(,"solution":)") + c.solution;
        text += "}";
        std::string error;
        auto env = E_Environment::FromJson(text, error);
        ASSERT_NE(env, nullptr) << text << ": " << error;
        // A press counts only as an inner list that starts with exactly "shutdown", so the
        // capitalised word and the bare string both read as false.
        EXPECT_EQ(env->solutionUsesShutdown, c.shutdown) << text;
    }
}

TEST(StageDocumentTest, RefusesDocumentsThatCannotBeStages) {
    // Among these, 1.5 is no whole key, 4294967296 is 2 to the power 32 and too large for one, and
    // 1e999 is beyond the range of a double.
    const char* bad[] = {
        "not json",
        "[1,2]",
        R"({"ds":"1;A"})",
        R"({"objs":[]})",
        R"({"ds":"1;A","objs":[{"p":{}}]})",
        R"({"ds":"1;A","objs":[{"k":1.5}]})",
        R"({"ds":"1;A","objs":[{"k":4294967296}]})",
        R"({"ds":"1;A","objs":[{"k":1,"p":{"x":"far"}}]})",
        R"({"ds":"1;A","objs":[{"k":1,"s":[1,2,3]}]})",
        R"({"ds":"1;A","objs":[{"k":1,"p":{"x":1e999}}]})",
        R"({"ds":"1;A","objs":[],"extra":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_EQ(E_Environment::FromJson(text, error), nullptr) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
