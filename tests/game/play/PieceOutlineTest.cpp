// SPDX-License-Identifier: MIT
// The dark line round the pieces a player watches: every skin's figure
// (and nothing of its body), bombs, coins and every kind of electromagnet,
// not the course; the figure and its line add no collider; a skin swap
// brings the new skin's lines.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/play/Bomb.h"
#include "game/play/Coins.h"
#include "game/play/Kibbo.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {
namespace {

std::vector<zv::MeshRenderer*> Outlined(zv::GameObject& root) {
    std::vector<zv::MeshRenderer*> out;
    for (zv::MeshRenderer* r : root.GetComponentsInChildren<zv::MeshRenderer>(true)) {
        if (r->outline > 0.0f)
            out.push_back(r);
    }
    return out;
}

bool HasOutlinedRenderer(zv::GameObject& root, const std::string& path) {
    zv::Transform* t = root.transform().Find(path);
    if (!t)
        return false;
    auto* r = t->gameObject().GetComponent<zv::MeshRenderer>();
    return r && r->outline > 0.0f;
}

class PieceOutlineTest : public PlayTest {};

TEST_F(PieceOutlineTest, EverySkinHasItsFigureOutlinedWithTheBodysCollidersAlone) {
    auto body = zv::Resources::LoadTemplate("Prefabs/Parts/KibboBody");
    ASSERT_TRUE(body);
    zv::GameObject* plain = zv::Instantiate(*body, nullptr, false);
    const size_t bodyColliders = plain->GetComponentsInChildren<zv::Collider>(true).size();
    ASSERT_GT(bodyColliders, 0u);
    for (int n = 1; n <= 61; ++n) {
        char id[8];
        std::snprintf(id, sizeof id, "SK%03d", n);
        for (const std::string& path :
             {std::string("Prefabs/MagnetableObject/") + id, std::string("Prefabs/") + id}) {
            auto prefab = zv::Resources::LoadTemplate(path);
            ASSERT_TRUE(prefab) << path;
            zv::GameObject* skin = zv::Instantiate(*prefab, nullptr, false);
            zv::Transform* figure = skin->transform().Find("Figure");
            ASSERT_NE(figure, nullptr) << path;
            EXPECT_TRUE(HasOutlinedRenderer(*skin, "Figure/Skin")) << path;
            for (zv::MeshRenderer* r : Outlined(*skin))
                EXPECT_TRUE(r->transform().IsChildOf(*figure)) << path << ": " << r->gameObject().name;
            // The eyes sit inside the head's line; a line of their own would blot them.
            for (const char* eye : {"Figure/EyeL", "Figure/EyeR", "Figure/PupilL", "Figure/PupilR"})
                EXPECT_FALSE(HasOutlinedRenderer(*skin, eye)) << path << ": " << eye;
            EXPECT_TRUE(figure->gameObject().GetComponentsInChildren<zv::Collider>(true).empty()) << path;
            EXPECT_EQ(skin->GetComponentsInChildren<zv::Collider>(true).size(), bodyColliders) << path;
            zv::Destroy(skin);
        }
    }
    // A hat stands out of the head: it is drawn with a line of its own.
    auto topHat = zv::Resources::LoadTemplate("Prefabs/MagnetableObject/SK008");
    ASSERT_TRUE(topHat);
    zv::GameObject* hatted = zv::Instantiate(*topHat, nullptr, false);
    EXPECT_TRUE(HasOutlinedRenderer(*hatted, "Figure/HatCrown"));
    EXPECT_TRUE(HasOutlinedRenderer(*hatted, "Figure/HatBrim"));
}

TEST_F(PieceOutlineTest, EveryKindOfElectromagnetIsOutlined) {
    for (const char* path : {"Prefabs/ElectroMagnet", "Prefabs/Stage/ElectroMagnetWeak",
                             "Prefabs/Stage/ElectroMagnetStrong", "Prefabs/Stage/ElectroMagnetRail",
                             "Prefabs/Stage/ElectroMagnetPush", "Prefabs/Stage/ElectroMagnetSet"}) {
        auto prefab = zv::Resources::LoadTemplate(path);
        ASSERT_TRUE(prefab) << path;
        zv::GameObject* electro = zv::Instantiate(*prefab, nullptr, false);
        EXPECT_TRUE(HasOutlinedRenderer(*electro, "Model")) << path;
        EXPECT_TRUE(HasOutlinedRenderer(*electro, "Model/PoleA")) << path;
        EXPECT_TRUE(HasOutlinedRenderer(*electro, "Model/PoleB")) << path;
        // Its see-through field rings draw no line.
        for (zv::MeshRenderer* r : Outlined(*electro))
            EXPECT_FALSE(r->sharedMaterial() && r->sharedMaterial()->IsTransparent()) << path;
    }
}

TEST_F(PieceOutlineTest, AStagesPiecesAreOutlinedAndItsCourseIsNot) {
    // Stage 30: characters, bombs, coins and electromagnets.
    ASSERT_TRUE(LoadLevel(30));
    ASSERT_FALSE(gm->kibbos.empty());
    ASSERT_FALSE(gm->bombs.empty());
    std::vector<zv::GameObject*> pieces;
    for (auto& k : gm->kibbos) {
        ASSERT_TRUE(k->skin());
        EXPECT_TRUE(HasOutlinedRenderer(*k->skin(), "Figure/Skin"));
        pieces.push_back(&k->gameObject());
    }
    for (auto& b : gm->bombs) {
        EXPECT_TRUE(HasOutlinedRenderer(b->gameObject(), "Figure/Shell"));
        pieces.push_back(&b->gameObject());
    }
    auto coins = scene().FindObjectsOfType<game::Coins>();
    ASSERT_FALSE(coins.empty());
    for (game::Coins* c : coins) {
        EXPECT_TRUE(HasOutlinedRenderer(c->gameObject(), "Model"));
        pieces.push_back(&c->gameObject());
    }
    auto electros = scene().FindObjectsOfType<game::ElectroMagnet>();
    ASSERT_FALSE(electros.empty());
    for (game::ElectroMagnet* e : electros) {
        EXPECT_TRUE(HasOutlinedRenderer(e->gameObject(), "Model"));
        pieces.push_back(&e->gameObject());
    }
    // The ground, walls, obstacles and the finish keep plain edges.
    for (zv::MeshRenderer* r : Outlined(*gm->environment.Get())) {
        bool inPiece = false;
        for (zv::GameObject* p : pieces)
            inPiece = inPiece || r->transform().IsChildOf(p->transform());
        EXPECT_TRUE(inPiece) << r->gameObject().name;
    }
}

TEST_F(PieceOutlineTest, ASkinSwapBringsTheNewSkinsLines) {
    ASSERT_TRUE(LoadLevel(1));
    ASSERT_FALSE(gm->kibbos.empty());
    game::Kibbo& k = *gm->kibbos[0];
    ASSERT_TRUE(k.skin());
    EXPECT_FALSE(HasOutlinedRenderer(*k.skin(), "Figure/HatCrown"));
    ui->userData.equippedSkin = "SK008";
    k.Restart();
    Step(2);
    ASSERT_TRUE(k.skin());
    EXPECT_EQ(k.skin()->name, "SK008");
    EXPECT_TRUE(HasOutlinedRenderer(*k.skin(), "Figure/Skin"));
    EXPECT_TRUE(HasOutlinedRenderer(*k.skin(), "Figure/HatCrown"));
    // Only the worn skin's figure is left to outline: the old one went with its skin.
    for (zv::MeshRenderer* r : Outlined(k.gameObject()))
        EXPECT_TRUE(r->transform().IsChildOf(k.skin()->transform())) << r->gameObject().name;
}

}  // namespace
}  // namespace zvtest
