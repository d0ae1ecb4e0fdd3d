// SPDX-License-Identifier: MIT
// The translations: which language the switch and the environment pick, the
// compiled German catalogue from po/de.po, and catalogues that are damaged.
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "engine/core/Catalogue.h"
#include "engine/core/Paths.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// Follows a text from the choice of language to the screen: Languages turns the switch and the
// environment into an ordered list, Choose loads the first listed catalogue it can find, and Tr
// and Format produce the words shown. The chosen catalogue is shared by the process, so the file
// tests go back to none when they finish. An empty list or language name means the English texts
// as the code has them.
struct LanguageCase {
    const char* name;
    std::string option;
    std::map<std::string, std::string> environment;
    std::vector<std::string> expected;
};

TEST(CatalogueTest, TheSwitchThenLanguageLcAllLcMessagesAndLangPickTheLanguage) {
    // A name loses its encoding or @ suffix and is followed by its bare language: de_DE.UTF-8
    // gives de_DE, then de. The first variable with a value decides alone, so LANGUAGE "fr:de_CH"
    // gives fr, de_CH, de and LC_ALL is not used. English ends the list, as nothing after it is
    // needed: "en_GB:de" gives an empty one.
    const LanguageCase cases[] = {
        {"nothing set", "", {}, {}},
        {"LANG only", "", {{"LANG", "de_DE.UTF-8"}}, {"de_DE", "de"}},
        {"LC_MESSAGES over LANG",
         "",
         {{"LC_MESSAGES", "de_AT.UTF-8"}, {"LANG", "fr_FR.UTF-8"}},
         {"de_AT", "de"}},
        {"LC_ALL over LC_MESSAGES",
         "",
         {{"LC_ALL", "es_ES.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}},
         {"es_ES", "es"}},
        {"LANGUAGE first, a list",
         "",
         {{"LANGUAGE", "fr:de_CH"}, {"LC_ALL", "es_ES"}},
         {"fr", "de_CH", "de"}},
        {"LANGUAGE even under the C locale", "", {{"LANGUAGE", "de"}, {"LANG", "C"}}, {"de"}},
        {"an empty variable is unset", "", {{"LANGUAGE", ""}, {"LANG", "de_DE@euro"}}, {"de_DE", "de"}},
        {"C means English", "", {{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, {}},
        {"English stops the list", "", {{"LANGUAGE", "en_GB:de"}}, {}},
        {"the switch over everything", "de", {{"LANGUAGE", "fr"}, {"LC_ALL", "es_ES"}}, {"de"}},
        {"the switch asking for English", "en", {{"LANG", "de_DE.UTF-8"}}, {}},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers as getenv does, with null for a variable that is not set, so the process's real
        // environment plays no part. The pointers stay good as long as the case's map.
        auto environment = [&](const char* variable) -> const char* {
            auto it = c.environment.find(variable);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(zv::Catalogue::Languages(c.option, environment), c.expected);
    }
}

class CatalogueFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so tests run side by side do not share a folder; what a
        // broken-off run left there is removed first.
        root_ =
            fs::temp_directory_path() /
            ("zv-catalogue-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
    }
    void TearDown() override {
        // Unloads the catalogue, which would otherwise still translate texts in later tests.
        zv::Catalogue::Choose(root_.string(), {});
        fs::remove_all(root_);
    }
    void Write(const std::string& language, const std::string& bytes) {
        fs::path file = root_ / language / "LC_MESSAGES" / "zorvane.mo";
        fs::create_directories(file.parent_path());
        // The unnamed stream is closed by the end of the statement, so Choose can read the whole
        // file straight away.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    fs::path root_;
};

TEST_F(CatalogueFileTest, TheBuiltGermanCatalogueTranslatesTheGamesTexts) {
    std::string folder = zv::Paths::LocaleFolder();
    ASSERT_TRUE(fs::exists(fs::path(folder) / "de" / "LC_MESSAGES" / "zorvane.mo")) << folder;
    // A language with no catalogue is passed over for the next.
    zv::Catalogue::Choose(folder, {"fr_FR", "fr", "de_DE", "de"});
    EXPECT_EQ(zv::Catalogue::Language(), "de");
    EXPECT_EQ(zv::Tr("PLAY"), "SPIELEN");
    EXPECT_EQ(zv::Tr("MYSTERY BOX"), "ÜBERRASCHUNGSBOX");
    // The whole English text is the key, line break included.
    EXPECT_EQ(zv::Tr("Leave the game?\nYour progress is saved."),
              "Spiel verlassen?\nDein Fortschritt ist gespeichert.");
    // Translated first and filled afterwards: the catalogue holds the pattern with its braces, and
    // a text already containing 60 would not be found.
    EXPECT_EQ(zv::Format(zv::Tr("Claim \n{} Coins"), {"60"}), "Hol dir \n60 Münzen");
    // Not a text of the catalogue (a number, an id): shown as it is.
    EXPECT_EQ(zv::Tr("1 / 6"), "1 / 6");
    EXPECT_EQ(zv::Tr("GameCompleted"), "GameCompleted");
    zv::Catalogue::Choose(folder, {});
    EXPECT_EQ(zv::Catalogue::Language(), "");
    EXPECT_EQ(zv::Tr("PLAY"), "PLAY");
}

TEST_F(CatalogueFileTest, ADamagedCatalogueLeavesTheTextsInEnglishWithOneLine) {
    std::string good;
    {
        std::ifstream in(fs::path(zv::Paths::LocaleFolder()) / "de" / "LC_MESSAGES" / "zorvane.mo",
                         std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A .mo header is seven 32-bit fields, 28 bytes; this also keeps the writes to bytes 12 and 13
    // in range.
    ASSERT_GT(good.size(), 28u);
    std::string tablePastEnd = good;
    // Byte 12 starts the offset of the table of original texts. With its two low bytes at 0xff, a
    // little-endian file points at 65535 or beyond.
    tablePastEnd[12] = '\xff';
    tablePastEnd[13] = '\xff';
    // The header and the tables near the front survive the cut, but they still describe messages
    // in the lost half.
    std::string messagePastEnd = good.substr(0, good.size() / 2);
    const std::pair<const char*, std::string> cases[] = {
        {"is too short", good.substr(0, 10)},
        {"is not a message catalogue", std::string(64, 'x')},
        {"has a message table past its end", tablePastEnd},
        {"has a message past its end", messagePastEnd},
    };
    for (const auto& [reason, bytes] : cases) {
        SCOPED_TRACE(reason);
        Write("de", bytes);
        // New for each file, so the count of one below belongs to this load alone.
        zvtest::LogCapture log;
        zv::Catalogue::Choose(root_.string(), {"de"});
        EXPECT_EQ(zv::Catalogue::Language(), "");
        EXPECT_EQ(zv::Tr("PLAY"), "PLAY");
        EXPECT_EQ(log.Count(reason), 1) << (log.Lines().empty() ? "" : log.Lines().front());
    }
    // The whole file again reads.
    Write("de", good);
    // The same path is read again, so an earlier failure does not stick.
    zv::Catalogue::Choose(root_.string(), {"de"});
    EXPECT_EQ(zv::Tr("PLAY"), "SPIELEN");
}

TEST(CatalogueFormatTest, EachBraceTakesTheNextArgument) {
    EXPECT_EQ(zv::Format("Level {}", {"3"}), "Level 3");
    EXPECT_EQ(zv::Format("{} / {}", {"1", "6"}), "1 / 6");
    // A pattern with more braces than arguments drops the extra ones.
    EXPECT_EQ(zv::Format("{} and {}", {"a"}), "a and ");
    // Surplus arguments are ignored, the counterpart of the surplus braces above.
    EXPECT_EQ(zv::Format("no braces", {"x"}), "no braces");
}

}  // namespace
