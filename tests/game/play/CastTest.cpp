// SPDX-License-Identifier: MIT
// The stage's cast: wiring order, skins by number, undressed characters and
// the shop's skin swap.
#include "game/play/BodyTag.h"
#include "game/play/Kibbo.h"
#include "game/play/SKINKIBBO.h"
#include "game/play/Stage.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {
namespace {

// A stage template with one character of its own and the given skins.
std::string StageTemplate(const std::string& skins) {
    // The skins text is pasted in unquoted, so it has to be a valid JSON array such as [7, "BEAR",
    // 12], where numbers and names may be mixed. The stage always brings one character, "Inside".
    return R"({"name": "TestStage", "components": [{"type": "Stage", "timer": 30, "skinKibbo": )" + skins +
           R"(}], "children": [{"name": "Inside", "position": [2, 0, 0], "components": [{"type": "Kibbo"}]}]})";
}

// Each entry pairs a number with a template path, and the first field of a PlacedObject picks an
// entry by that number.
const std::string DS = "1;Test/Stage|3;Prefabs/Kibbo|2;Prefabs/Ground";

class CastTest : public PlayTest {
protected:
    // Loads a level holding separateCharacters plus the stage's own character. The first separate
    // one is placed before the stage and the rest after it, so wiring order can be told from
    // position. With 3, they stand at z 0, 2 and 4. The files must be registered before LoadLevel.
    // A failed ASSERT here leaves only this helper, so callers check the character count
    // themselves.
    void LoadWithSkins(const std::string& skins, int separateCharacters) {
        std::vector<PlacedObject> objects;
        if (separateCharacters > 0)
            objects.push_back({3, {-2, 0, 0}});
        objects.push_back({1, {}});
        objects.push_back({2, {0, 0, 0}, {12, 1, 12}});
        for (int i = 1; i < separateCharacters; ++i)
            objects.push_back({3, {-2.0f, 0.0f, 2.0f * i}});
        UseStageFiles({{5, StageText(DS, objects)}}, {{"Test/Stage", StageTemplate(skins)}});
        ASSERT_TRUE(LoadLevel(5));
    }
    static std::string SkinName(game::Kibbo& k) { return k.skin() ? k.skin()->name : std::string("(none)"); }
};

// The number is padded to three digits, so 7 gives SK007 and 61 gives SK061. Values outside 1 to
// 61, negative ones included, give an empty result instead of a made-up id.
TEST(SkinIdTest, FormsThreeDigitIdsOnlyForValidValues) {
    EXPECT_EQ(game::SkinId(game::SKINKIBBO::VIKING_RED), "SK001");
    EXPECT_EQ(game::SkinId(game::SKINKIBBO::STUDENT_GREEN), "SK007");
    EXPECT_EQ(game::SkinId(game::SKINKIBBO::PUNKBOY_BLUE), "SK061");
    EXPECT_FALSE(game::SkinId(static_cast<game::SKINKIBBO>(0)));
    EXPECT_FALSE(game::SkinId(static_cast<game::SKINKIBBO>(62)));
    EXPECT_FALSE(game::SkinId(static_cast<game::SKINKIBBO>(-7)));
}

// Skins are handed out by position in the wiring order. The second entry, "BEAR", goes to the
// stage's own character and resolves to SK003, so names and numbers lead to the same kind of id.
TEST_F(CastTest, WiresCharactersDepthFirstAndDressesEachInItsSkin) {
    LoadWithSkins("[7, \"BEAR\", 12]", 2);
    ASSERT_EQ(gm->kibbos.size(), 3u);
    // Root order: the first separate character, the stage (with its own), the second separate one.
    EXPECT_EQ(gm->kibbos[0]->transform().position().x, -2.0f);
    EXPECT_EQ(gm->kibbos[1]->gameObject().name, "Inside");
    EXPECT_EQ(SkinName(*gm->kibbos[0]), "SK007");
    EXPECT_EQ(SkinName(*gm->kibbos[1]), "SK003");
    EXPECT_EQ(SkinName(*gm->kibbos[2]), "SK012");
    for (auto& k : gm->kibbos) {
        ASSERT_TRUE(k->ro);
        EXPECT_EQ(k->ro->rootObject.Get(), &k->gameObject());
        EXPECT_TRUE(k->ro->transform().IsChildOf(k->transform()));
    }
    // The wiring's magnets include the ones inside the skins.
    EXPECT_EQ(gm->magnetLength, 3);
    EXPECT_EQ(ui->kibboLength, 3);
    EXPECT_TRUE(gm->bombs.empty());
}

// Four characters meet a list of two entries. The first two get 0 and 62, both out of range, and
// the last two get no entry at all. With nobody dressed, no magnets are found.
TEST_F(CastTest, ShortOrBadSkinListsLeaveCharactersUndressedWithAnError) {
    LoadWithSkins("[0, 62]", 3);
    ASSERT_EQ(gm->kibbos.size(), 4u);
    for (auto& k : gm->kibbos) {
        EXPECT_EQ(k->skin(), nullptr);
        EXPECT_FALSE(k->ro);
    }
    EXPECT_TRUE(log->Contains("outside 1-61"));
    EXPECT_TRUE(log->Contains("no skin for character 3 of 4"));
    EXPECT_TRUE(log->Contains("no skin for character 4 of 4"));
    EXPECT_EQ(gm->magnetLength, 0);
}

TEST_F(CastTest, RestartWearsTheEquippedSkinUntilTheNextLoad) {
    LoadWithSkins("[1, 2]", 1);
    ASSERT_EQ(gm->kibbos.size(), 2u);
    // Set after loading, so the characters still wear the list's skins until Restart is called.
    ui->userData.equippedSkin = "SK012";
    // These references turn false once their objects are destroyed, which the check after the
    // steps relies on.
    std::vector<zv::Ref<game::RootObject>> oldMarkers;
    for (auto& k : gm->kibbos)
        oldMarkers.emplace_back(k->ro);
    for (auto& k : gm->kibbos)
        k->Restart();
    // Asks for the cast's magnets to be collected again, as the swapped skins bring new ones.
    gm->updateNow = true;
    for (size_t i = 0; i < gm->kibbos.size(); ++i) {
        game::Kibbo& k = *gm->kibbos[i];
        EXPECT_EQ(SkinName(k), "SK012");
        ASSERT_TRUE(k.ro);
        EXPECT_NE(k.ro.Get(), oldMarkers[i].Get()) << "the marker of the new instance, not the dying one";
        EXPECT_TRUE(k.ro->transform().IsChildOf(k.skin()->transform()));
        EXPECT_EQ(k.ro->rootObject.Get(), &k.gameObject());
    }
    Step(2);
    // One magnet for each of the two characters; leftovers from the old skins would raise the
    // count.
    EXPECT_EQ(gm->magnetLength, 2) << "re-collected without the old skins' magnets";
    for (auto& m : oldMarkers)
        EXPECT_FALSE(m);

    // A new load goes back to the stage's list, whose first entry is 1, even though SK012 is still
    // equipped.
    ASSERT_TRUE(LoadLevel(5));
    EXPECT_EQ(SkinName(*gm->kibbos[0]), "SK001");
}

TEST_F(CastTest, RestartWithAMissingEquippedSkinKeepsTheOldOne) {
    LoadWithSkins("[4, 5]", 1);
    game::Kibbo& k = *gm->kibbos[0];
    zv::GameObject* before = k.skin();
    game::RootObject* marker = k.ro.Get();
    for (const char* bad : {"SK999", "../SK001", ""}) {
        ui->userData.equippedSkin = bad;
        k.Restart();
        // Compares the object itself, so replacing the skin with an identical copy would fail too.
        EXPECT_EQ(k.skin(), before) << bad;
        EXPECT_EQ(k.ro.Get(), marker) << bad;
    }
    EXPECT_TRUE(log->Contains("keeping the current skin"));
    // Gives any delayed destruction a frame to happen before the skin is checked again.
    Step();
    EXPECT_EQ(k.skin(), before);
}

TEST_F(CastTest, SkinCollidersCarryTagsAndMarkersTheTriggersRelyOn) {
    LoadWithSkins("[1]", 0);
    ASSERT_EQ(gm->kibbos.size(), 1u);
    game::Kibbo& k = *gm->kibbos[0];
    auto tags = k.gameObject().GetComponentsInChildren<game::BodyTag>();
    // Without this check an untagged skin would pass, as the loop below would run zero times.
    ASSERT_FALSE(tags.empty());
    for (game::BodyTag* tag : tags) {
        EXPECT_EQ(tag->gameObject().tag, "MagnetableObject");
        EXPECT_EQ(tag->ro.Get(), k.ro.Get());
        EXPECT_TRUE(tag->boxCollider);
        EXPECT_TRUE(tag->parent);
    }
}

}  // namespace
}  // namespace zvtest
