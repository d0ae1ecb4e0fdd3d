// SPDX-License-Identifier: MIT
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/PlayerPrefs.h"
#include "engine/resources/Template.h"
#include "engine/ui/Text.h"
#include "game/data/Quarvel.h"
#include "game/data/UserData.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIManager.h"
#include "tests/support/EngineTest.h"

namespace {

using game::UserData;
using zv::PlayerPrefs;

// Checks the player's saved record: its exact JSON, how loading fills gaps, limits values and
// keeps damaged text, and how UIManager's accessors save it. The memory-backed tests put text into
// PlayerPrefs, call UserData::Load and compare the record, then look at the storage's map and
// write count to see what was flushed. UserDataAccessorTest puts a UIManager on top of that
// storage, which has to be installed before the manager starts and loads its record.
// UserDataFileTest goes through the file store instead. Tables of cases run through parameterized
// fixtures, one test per row.
constexpr const char* FRESH_TEXT =
    R"({"level":1,"coin":50,"giftCounter":0,"sound":true,"vibrate":true,"collectedSkin":["SK001"],)"
    R"("equippedSkin":"SK001","skinCounter":4,"skintheme":1,"skyCounter":0,"skyTheme":0})";

// The store is the memory form, so each test can see exactly what was
// written and when.
class UserDataTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto memory = std::make_unique<zv::MemoryPlayerPrefsStorage>();
        // The raw pointer has to be taken before the move, because PlayerPrefs owns the storage
        // afterwards. It is good only until the storage is next replaced.
        storage = memory.get();
        PlayerPrefs::SetStorage(std::move(memory));
    }
    void TearDown() override {
        // Takes this test's storage out of the static PlayerPrefs, so the next test does not start
        // with its records. The storage pointer must not be used after this.
        PlayerPrefs::SetStorage(nullptr);
        EngineTest::TearDown();
    }
    // The store holds this text, as if an earlier run had saved it.
    void Store(const std::string& text) { PlayerPrefs::SetString(UserData::PREFS_KEY, text); }
    // Not owned. writeCount stays at 0 through a plain SetString and goes up when Save flushes,
    // which lets a test tell a value merely set from one written.
    zv::MemoryPlayerPrefsStorage* storage = nullptr;
};

TEST_F(UserDataTest, FreshRecordHasTheExactStoredForm) {
    // Compared as text, so key order, spelling and the lack of spaces all count, not just the
    // values.
    EXPECT_EQ(UserData{}.ToJson(), FRESH_TEXT);
}

TEST_F(UserDataTest, FirstStartGivesAFreshRecordAndWritesNothing) {
    UserData data = UserData::Load();
    EXPECT_EQ(data, UserData{});
    EXPECT_EQ(data.level, 1);
    EXPECT_EQ(data.coin, 50);
    ASSERT_EQ(data.collectedSkin.size(), 1u);
    EXPECT_EQ(data.collectedSkin[0], "SK001");
    EXPECT_EQ(data.equippedSkin, "SK001");
    // The two checks cover different layers: HasKey would see a value set but not yet flushed,
    // writeCount a flush.
    EXPECT_FALSE(PlayerPrefs::HasKey(UserData::PREFS_KEY));
    EXPECT_EQ(storage->writeCount, 0);
}

TEST_F(UserDataTest, SaveStoresTheTextUnderDataAndFlushes) {
    UserData data;
    data.level = 12;
    data.coin = 340;
    data.collectedSkin = {"SK001", "SK017", "SK005"};
    data.equippedSkin = "SK017";
    data.sound = false;
    data.Save();
    EXPECT_EQ(storage->writeCount, 1);
    EXPECT_EQ(storage->stored[UserData::PREFS_KEY],
              R"({"level":12,"coin":340,"giftCounter":0,"sound":false,"vibrate":true,)"
              R"("collectedSkin":["SK001","SK017","SK005"],"equippedSkin":"SK017","skinCounter":4,)"
              R"("skintheme":1,"skyCounter":0,"skyTheme":0})");
}

TEST_F(UserDataTest, SavedRecordLoadsBackEqualWithSkinsInOrder) {
    UserData data;
    // The values set here differ from a fresh record's, so any of these fields lost on the way
    // shows up. giftCounter 3, skinCounter 5, skintheme 3 and skyTheme 2 are also the highest
    // values allowed, which the range limits must leave alone.
    data.level = 31;
    data.coin = 0;
    data.giftCounter = 3;
    data.vibrate = false;
    data.collectedSkin = {"SK001", "SK061", "SK002"};
    data.skinCounter = 5;
    data.skintheme = 3;
    data.skyCounter = 2;
    data.skyTheme = 2;
    data.Save();
    // Feeds back the text that reached the storage, so the comparison covers the flushed form and
    // not just what PlayerPrefs still holds.
    Store(storage->stored[UserData::PREFS_KEY]);
    EXPECT_EQ(UserData::Load(), data);
}

TEST_F(UserDataTest, SkinThemeKeyIsAllLowerCaseAndSkyThemeIsNot) {
    std::string text = UserData{}.ToJson();
    EXPECT_NE(text.find("\"skintheme\":"), std::string::npos);
    EXPECT_EQ(text.find("\"skinTheme\""), std::string::npos);
    EXPECT_NE(text.find("\"skyTheme\":"), std::string::npos);
    // A key spelt the other way is not this record's field.
    Store(R"({"skinTheme":3,"skytheme":2})");
    // Both values, 3 and 2, would be in range for the real fields, so getting the fresh 1 and 0
    // shows that the misspelt keys were not read.
    UserData data = UserData::Load();
    EXPECT_EQ(data.skintheme, 1);
    EXPECT_EQ(data.skyTheme, 0);
}

TEST_F(UserDataTest, MissingKeysTakeFreshValues) {
    Store(R"({"level":7,"coin":120})");
    UserData data = UserData::Load();
    UserData expected;
    expected.level = 7;
    expected.coin = 120;
    EXPECT_EQ(data, expected);
    // A missing key is not damage: the record is completed from fresh values and no copy of the
    // text is set aside.
    EXPECT_FALSE(PlayerPrefs::HasKey(UserData::CORRUPT_KEY));
    Store("{}");
    EXPECT_EQ(UserData::Load(), UserData{});
}

// A record with one field nested 50,000 deep (100 KB).
const char* DeepRecord() {
    // DamagedCase keeps only a pointer, so the text must outlive the cases. A function-local
    // static is built on the first call, while the case table is being made, and lasts until the
    // program ends.
    static const std::string text =
        R"({"level":6,"coin":)" + std::string(50000, '[') + std::string(50000, ']') + "}";
    return text.c_str();
}

// One stored text and the level expected from it. The name becomes the end of the test's name, so
// gtest needs it unique within the table and free of spaces and punctuation.
struct DamagedCase {
    const char* name;
    const char* text;
    int level;  // what survives of the record
};

// The parameter interface is mixed in separately because UserDataTest already derives from the
// gtest base; TestWithParam would bring in a second one.
class UserDataDamagedTest : public UserDataTest, public ::testing::WithParamInterface<DamagedCase> {};

// The damaged text is kept under "data.corrupt" before anything can
// overwrite "data", and the next save keeps it.
TEST_P(UserDataDamagedTest, DamagedTextIsKeptAndTheRecordIsUsable) {
    const DamagedCase& c = GetParam();
    Store(c.text);
    UserData data = UserData::Load();
    EXPECT_EQ(data.level, c.level);
    // No case holds a usable coin value, so the fresh 50 is right for all of them.
    EXPECT_EQ(data.coin, 50);
    EXPECT_EQ(PlayerPrefs::GetString(UserData::CORRUPT_KEY), c.text);
    // Load sets the copy in PlayerPrefs but does not flush it. The Save below writes both keys, so
    // the damaged text reaches the storage together with the record that replaces it.
    EXPECT_EQ(storage->writeCount, 0);
    data.Save();
    EXPECT_EQ(storage->stored[UserData::CORRUPT_KEY], c.text);
    EXPECT_EQ(storage->stored[UserData::PREFS_KEY], data.ToJson());
}

// Damage costs either the whole record or one field. Text that does not parse, or is not an
// object, loses everything, so CutShort gives level 1 although a 5 could be read in it. A number
// too large for a double has the same effect even under an unknown key, as does the deep nesting.
// In an object that does parse, only the bad field falls back: WrongKind keeps level 5 and
// BadSkinEntry keeps 9. Fraction gives 1, as 2.5 is refused and not cut down to 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, UserDataDamagedTest,
    ::testing::Values(DamagedCase{"CutShort", R"({"level":5,"coin":)", 1},
                      DamagedCase{"NotJson", "level=5", 1}, DamagedCase{"AList", "[5, 50]", 1},
                      DamagedCase{"WrongKind", R"({"level":5,"coin":"lots"})", 5},
                      DamagedCase{"BadSkinEntry", R"({"level":9,"collectedSkin":["SK001",3]})", 9},
                      DamagedCase{"Fraction", R"({"level":2.5})", 1},
                      DamagedCase{"LevelBeyondDouble", R"({"level":1e999})", 1},
                      DamagedCase{"AnyNumberBeyondDouble", R"({"level":4,"a":1e400})", 1},
                      DamagedCase{"FiftyThousandDeepInOneField", DeepRecord(), 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct RangeCase {
    const char* text;
    // A pointer to member, applied to the loaded record with .*, lets one test body serve every
    // int field in the table.
    int UserData::*field;
    int expected;
};

class UserDataRangeTest : public UserDataTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(UserDataRangeTest, StoredValuesAreBroughtIntoRange) {
    Store(GetParam().text);
    UserData data = UserData::Load();
    EXPECT_EQ(data.*(GetParam().field), GetParam().expected) << GetParam().text;
}

// A value out of range goes to the nearest limit, not to the fresh value: skinCounter 6 becomes 5,
// though a fresh record has 4. The level stops one below the largest int. 99999999999 does not fit
// an int and has to be limited before it is narrowed; cut to 32 bits it would become 1215752191,
// which looks like a valid level. A coin count of a million passes unchanged.
INSTANTIATE_TEST_SUITE_P(Fields, UserDataRangeTest,
                         ::testing::Values(RangeCase{R"({"giftCounter":4})", &UserData::giftCounter, 3},
                                           RangeCase{R"({"giftCounter":-1})", &UserData::giftCounter, 0},
                                           RangeCase{R"({"giftCounter":3})", &UserData::giftCounter, 3},
                                           RangeCase{R"({"skinCounter":6})", &UserData::skinCounter, 5},
                                           RangeCase{R"({"skinCounter":0})", &UserData::skinCounter, 0},
                                           RangeCase{R"({"skintheme":0})", &UserData::skintheme, 1},
                                           RangeCase{R"({"skintheme":4})", &UserData::skintheme, 3},
                                           RangeCase{R"({"skyCounter":99})", &UserData::skyCounter, 3},
                                           RangeCase{R"({"skyTheme":-5})", &UserData::skyTheme, 0},
                                           RangeCase{R"({"skyTheme":3})", &UserData::skyTheme, 2},
                                           RangeCase{R"({"level":0})", &UserData::level, 1},
                                           RangeCase{R"({"level":-3})", &UserData::level, 1},
                                           RangeCase{R"({"level":99999999999})", &UserData::level,
                                                     2147483646},
                                           RangeCase{R"({"level":2147483647})", &UserData::level, 2147483646},
                                           RangeCase{R"({"level":2147483646})", &UserData::level, 2147483646},
                                           RangeCase{R"({"coin":-10})", &UserData::coin, 0},
                                           RangeCase{R"({"coin":1000000})", &UserData::coin, 1000000}));

// The real file store, end to end: what one run saves the next one loads.
class UserDataFileTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Null selects the file store, in place of the memory form the other fixtures install.
        PlayerPrefs::SetStorage(nullptr);
    }
    void TearDown() override {
        PlayerPrefs::SetStorage(nullptr);
        EngineTest::TearDown();
    }
};

TEST_F(UserDataFileTest, RecordSurvivesARestart) {
    UserData data;
    data.coin = 77;
    data.Save();
    // Setting the storage afresh between the save and the load plays the part of the restart. The
    // 77 coins, against a fresh record's 50, tell a loaded record from a default one.
    PlayerPrefs::SetStorage(nullptr);
    EXPECT_EQ(UserData::Load(), data);
}

// UIManager's accessors over the record it loaded at its start.
class UserDataAccessorTest : public UserDataTest {
protected:
    void SetUp() override {
        // The base must run first: it installs the memory storage, and the manager reads its
        // record from whatever storage is in place when it starts.
        UserDataTest::SetUp();
        ui = scene().CreateGameObject("Managers")->AddComponent<game::UIManager>();
        // Gives the manager its start, in which it loads the record. Nothing is stored yet, so
        // ui->userData begins with fresh values.
        Step();
    }
    // The record as stored now.
    UserData Stored() const {
        // Reads what was flushed, not the manager's own record, so a setter that changed memory
        // without saving is caught. FromJson needs somewhere to report damage, but the flag is not
        // looked at here.
        bool damaged = false;
        return UserData::FromJson(storage->stored[UserData::PREFS_KEY], damaged);
    }
    game::UIManager* ui = nullptr;
};

// One accessor pair and how to check it. The members are plain function pointers, so the lambdas
// in the table cannot capture anything and work only on their argument.
struct AccessorCase {
    const char* name;
    void (*set)(game::UIManager&);
    bool (*read)(const UserData&);  // whether the record holds the value set
    bool (*get)(game::UIManager&);  // whether the getter returns it
};

class UserDataAccessorTableTest : public UserDataAccessorTest,
                                  public ::testing::WithParamInterface<AccessorCase> {};

TEST_P(UserDataAccessorTableTest, EverySetterStoresTheWholeRecordAtOnce) {
    const AccessorCase& c = GetParam();
    ui->userData.sound = false;  // changed without a setter: rides along with the next save
    // The manager's start must not save by itself, or the single write counted below could not be
    // put down to the setter.
    ASSERT_EQ(storage->writeCount, 0);
    c.set(*ui);
    EXPECT_EQ(storage->writeCount, 1);
    EXPECT_TRUE(c.get(*ui));
    UserData stored = Stored();
    EXPECT_TRUE(c.read(stored));
    EXPECT_FALSE(stored.sound);
    // The whole text is compared, so a setter that stored only its own field, or saved before
    // changing it, fails.
    EXPECT_EQ(storage->stored[UserData::PREFS_KEY], ui->userData.ToJson());
}

// Each value set differs from the fresh one, for example skinCounter 0 against 4, so a setter that
// does nothing cannot pass.
INSTANTIATE_TEST_SUITE_P(
    Accessors, UserDataAccessorTableTest,
    ::testing::Values(AccessorCase{"Level", [](game::UIManager& u) { u.SetLevel(12); },
                                   [](const UserData& d) { return d.level == 12; },
                                   [](game::UIManager& u) { return u.Level() == 12; }},
                      AccessorCase{"Coins", [](game::UIManager& u) { u.SetCoins(345); },
                                   [](const UserData& d) { return d.coin == 345; },
                                   [](game::UIManager& u) { return u.Coins() == 345; }},
                      AccessorCase{"GiftCounter", [](game::UIManager& u) { u.SetGiftCounter(2); },
                                   [](const UserData& d) { return d.giftCounter == 2; },
                                   [](game::UIManager& u) { return u.GiftCounter() == 2; }},
                      AccessorCase{"CollectedSkin",
                                   [](game::UIManager& u) {
                                       u.SetCollectedSkin({"SK001", "SK009"});
                                   },
                                   [](const UserData& d) {
                                       return d.collectedSkin == std::vector<std::string>{"SK001", "SK009"};
                                   },
                                   [](game::UIManager& u) { return u.CollectedSkin().size() == 2; }},
                      // A purchase: append in place, then equip; the equip's save stores both.
                      AccessorCase{"EquippedSkin",
                                   [](game::UIManager& u) {
                                       // This relies on CollectedSkin() returning a reference to
                                       // the live list; appending to a copy would be lost.
                                       // Equipping first would save the record before the new skin
                                       // was in it and leave the purchase to some later save.
                                       u.CollectedSkin().push_back("SK014");
                                       u.SetEquippedSkin("SK014");
                                   },
                                   [](const UserData& d) {
                                       return d.equippedSkin == "SK014" && d.collectedSkin.back() == "SK014";
                                   },
                                   [](game::UIManager& u) { return u.EquippedSkin() == "SK014"; }},
                      AccessorCase{"SkinCounter", [](game::UIManager& u) { u.SetSkinCounter(0); },
                                   [](const UserData& d) { return d.skinCounter == 0; },
                                   [](game::UIManager& u) { return u.SkinCounter() == 0; }},
                      AccessorCase{"SkinTheme", [](game::UIManager& u) { u.SetSkinTheme(3); },
                                   [](const UserData& d) { return d.skintheme == 3; },
                                   [](game::UIManager& u) { return u.SkinTheme() == 3; }},
                      AccessorCase{"SkyCounter", [](game::UIManager& u) { u.SetSkyCounter(2); },
                                   [](const UserData& d) { return d.skyCounter == 2; },
                                   [](game::UIManager& u) { return u.SkyCounter() == 2; }},
                      AccessorCase{"SkyTheme", [](game::UIManager& u) { u.SetSkyTheme(1); },
                                   [](const UserData& d) { return d.skyTheme == 1; },
                                   [](game::UIManager& u) { return u.SkyTheme() == 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserDataAccessorTest, CoinsRefreshTheCounterLabelAndSave) {
    zv::GameObject* counter = zv::Instantiate("Prefabs/UI/UICoin");
    ASSERT_NE(counter, nullptr);
    // SetCoins updates the label through this pointer, so the test connects the counter by hand
    // before changing the balance.
    ui->uiCoin = counter->GetComponent<game::UICoin>();
    ASSERT_TRUE(ui->uiCoin && ui->uiCoin->text_coin);
    // The fresh balance is 50, so after this one call both the label and the stored record must
    // say 60.
    ui->SetCoins(ui->Coins() + 10);
    EXPECT_EQ(ui->uiCoin->text_coin->text, "60") << "the label shows the new balance";
    EXPECT_EQ(Stored().coin, 60);
}

// The first damaged text goes under CORRUPT_KEY and a different one under the same key with ".1",
// so later damage does not overwrite earlier evidence. Had the repeated load made a second copy,
// "first damage" would sit under ".1" and the other text would have moved on to ".2".
TEST_F(UserDataTest, EachDamagedTextIsKeptUnderItsOwnKey) {
    Store("first damage");
    UserData::Load();
    UserData::Load();  // the same text again is not copied twice
    Store(R"({"level":"second damage"})");
    UserData::Load();
    EXPECT_EQ(PlayerPrefs::GetString(UserData::CORRUPT_KEY), "first damage");
    EXPECT_EQ(PlayerPrefs::GetString(std::string(UserData::CORRUPT_KEY) + ".1"),
              R"({"level":"second damage"})");
    EXPECT_FALSE(PlayerPrefs::HasKey(std::string(UserData::CORRUPT_KEY) + ".2"));
}

struct SkinCase {
    const char* name;
    const char* text;
    // The list expected after loading. It is compared as a vector, so the order counts as well as
    // the contents.
    std::vector<std::string> owned;
    const char* worn;
};

class UserDataSkinTest : public UserDataTest, public ::testing::WithParamInterface<SkinCase> {};

// Only real skins are owned, the first one always; any real skin may be worn
// (the theme rotation puts on skins the player has not bought).
TEST_P(UserDataSkinTest, SkinsAreBroughtIntoRange) {
    Store(GetParam().text);
    UserData data = UserData::Load();
    EXPECT_EQ(data.collectedSkin, GetParam().owned);
    EXPECT_EQ(data.equippedSkin, GetParam().worn);
}

// Real skins run from SK001 to SK061. SK000 and SK062 fail on the number, while SK1, sk002, hat
// and SK00A fail on the form. If SK001 is missing it goes in at the front, so a list of just SK005
// becomes SK001, SK005. The worn skin is checked only for being real: SK009 stays on without being
// owned and is not added to the list, while SK062 falls back to SK001.
INSTANTIATE_TEST_SUITE_P(
    Records, UserDataSkinTest,
    ::testing::Values(SkinCase{"Valid",
                               R"({"collectedSkin":["SK001","SK061","SK030"],"equippedSkin":"SK061"})",
                               {"SK001", "SK061", "SK030"},
                               "SK061"},
                      SkinCase{
                          "EmptyList", R"({"collectedSkin":[],"equippedSkin":"SK001"})", {"SK001"}, "SK001"},
                      SkinCase{"FirstMissing",
                               R"({"collectedSkin":["SK005"],"equippedSkin":"SK005"})",
                               {"SK001", "SK005"},
                               "SK005"},
                      SkinCase{"NoSuchSkins",
                               R"({"collectedSkin":["SK001","SK000","SK062","SK1","sk002","hat","SK00A"]})",
                               {"SK001"},
                               "SK001"},
                      SkinCase{"WornNotOwned",
                               R"({"collectedSkin":["SK001","SK002"],"equippedSkin":"SK009"})",
                               {"SK001", "SK002"},
                               "SK009"},
                      SkinCase{"WornLastSkinNotOwned", R"({"equippedSkin":"SK061"})", {"SK001"}, "SK061"},
                      SkinCase{"WornBelowTheRange", R"({"equippedSkin":"SK000"})", {"SK001"}, "SK001"},
                      SkinCase{"WornAboveTheRange", R"({"equippedSkin":"SK062"})", {"SK001"}, "SK001"},
                      SkinCase{"WornIsNoSkin", R"({"equippedSkin":"../../etc/passwd"})", {"SK001"}, "SK001"}),
    [](const auto& info) { return std::string(info.param.name); });

// A record stuffed with entries that are no skins, or no text, costs one line
// each kind, with the count and the first of them, not a line an entry.
TEST_F(UserDataTest, ManyBadSkinEntriesAreFoldedIntoOneLine) {
    nlohmann::json owned = nlohmann::json::array({"SK001", "SK007"});
    // Even numbers go in as JSON numbers and odd ones as "hat" strings, 50000 of each. The first
    // number is 0 and the first string "hat1", which are the entries the two log lines must name.
    for (int i = 0; i < 100000; ++i)
        owned.push_back(i % 2 ? nlohmann::json("hat" + std::to_string(i)) : nlohmann::json(i));
    // This brings the entries that are no skin to 50001. It comes last, so it is counted but not
    // quoted; a line that quoted it in full would break the 200 character limit below.
    owned.push_back(std::string(5000, 'x'));
    Store(nlohmann::json{{"collectedSkin", owned}, {"equippedSkin", "SK007"}}.dump());
    // Drops what was logged before, so the counts below belong to this one load.
    log->Clear();
    UserData data = UserData::Load();
    EXPECT_EQ(data.collectedSkin, (std::vector<std::string>{"SK001", "SK007"}));
    EXPECT_EQ(data.equippedSkin, "SK007");
    EXPECT_EQ(log->Count("UserData: \"collectedSkin\" holds"), 1);
    EXPECT_TRUE(
        log->Contains("\"collectedSkin\" holds 50001 entries that are no skin, the first \"hat1\"; dropped"));
    EXPECT_EQ(log->Count("of \"collectedSkin\""), 1);
    EXPECT_TRUE(log->Contains("UserData: 50000 entries of \"collectedSkin\" are not strings, the first 0"));
    for (const std::string& line : log->Lines())
        EXPECT_LT(line.size(), 200u) << line.substr(0, 200);
    // Load leaves the original text under PREFS_KEY, so until the next save both keys must hold
    // the same text.
    EXPECT_EQ(PlayerPrefs::GetString(UserData::CORRUPT_KEY), PlayerPrefs::GetString(UserData::PREFS_KEY))
        << "a text with entries that are no text is copied aside";
}

TEST_F(UserDataAccessorTest, AWinAtTheHighestLevelDoesNotOverflow) {
    // Set directly on the record, so nothing is saved yet. The stored level checked at the end can
    // therefore only come from the save made on the win.
    ui->userData.level = UserData::MAX_LEVEL;
    ui->SetUIState(game::UISTATE::WIN);
    EXPECT_EQ(ui->Level(), UserData::MAX_LEVEL);
    EXPECT_EQ(Stored().level, UserData::MAX_LEVEL);
}

// The record's diagnostics are the game's: information and warnings only
// while the logger is in its development mode, errors always.
TEST_F(UserDataTest, WarningsFollowTheLoggersBuildSwitchAndErrorsDoNot) {
    // isDebugBuild is static and shared with other tests. The destructor puts it back to true
    // however the test ends, so a failure in the release pass does not silence warnings in the
    // tests that follow.
    struct Restore {
        ~Restore() { game::Quarvel::isDebugBuild = true; }
    } restore;
    for (bool debug : {true, false}) {
        SCOPED_TRACE(debug ? "development" : "release");
        game::Quarvel::isDebugBuild = debug;
        log->Clear();
        // 9 is above giftCounter's limit of 3 but still a whole number, so the load corrects it
        // and has only a warning to give, which the switch controls.
        Store(R"({"giftCounter":9})");
        UserData::Load();
        EXPECT_EQ(log->Contains("\"giftCounter\" 9 is outside"), debug);
        Store("not a record");
        UserData::Load();
        // Both passes store the same text, so by the second one its copy is already kept. The
        // error must be logged again all the same, and with the switch off.
        EXPECT_TRUE(log->Contains("the stored record cannot be read"));
    }
}

}  // namespace
