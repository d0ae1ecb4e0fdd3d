// SPDX-License-Identifier: MIT
// zorvane-skins: makes the 61 shop skins from one table. Each row dresses the
// character body ("Prefabs/Parts/KibboBody") from a small kit of parts: a
// body colour, a pattern, something on the head (hat, ears or horns),
// something on the face and something on the body. It writes, under the
// asset folder's Resources/:
//
//   Prefabs/Materials/Skins/SKnnn     the body colour
//   Prefabs/Materials/Kit/<colour>    the kit's colours
//   Prefabs/MagnetableObject/SKnnn    the character (the stage's skins)
//   Prefabs/SKnnn                     the same character (the worn skin)
//   Prefabs/UI/SkinProperty/SKnnn     the shop record: id, model, price, icon
//   Sprites/Skins/SKnnn               the icon's sprite
//
// and with `icons` renders each character through the engine's renderer in
// a hidden window (run it under xvfb-run without a display) into
// Textures/Skins/SKnnn.png, on a transparent background.
//
//   zorvane-skins [--assets DIR] [--size PIXELS] [--sheet FILE] write|icons|all
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image_write.h>
#include <CLI/CLI.hpp>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/app/Window.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// AddPattern has one case for each value, so a new pattern needs a case there. The kit colour
// beside it in the row paints the whole pattern; PLAIN adds no parts and ignores that colour.
enum class Pattern { PLAIN, BELLY, STRIPES, SPOTS, PANTS };
// A new value needs a case in AddHead and, if it covers the top of the head, one in KeepsTuft as
// well, because that switch answers true by default and the body's tuft would poke through the
// hat.
enum class Head {
    NONE,
    TOPHAT,
    BEANIE,
    CROWN,
    PARTY,
    CAP,
    BOW,
    SPROUT,
    HALO,
    CHEF,
    CAT,
    BUNNY,
    BEAR,
    MOUSE,
    ANTENNA,
    DEVIL,
    UNICORN,
    VIKING,
};
// Face parts have fixed kit colours chosen in AddFace, which is why a row carries no colour for
// them.
enum class Face { NONE, ROUND, SHADES, BLUSH, MOUSTACHE, MONOCLE };
// AddProp paints the main piece in the row's propColor; small extras such as the straps, the clasp
// and the buckle keep fixed kit colours.
enum class Prop { NONE, BOWTIE, SCARF, BACKPACK, CAPE, TIE, BELT };

// TABLE fills this by position, so field order matters: swapping headColor and propColor, for
// example, would still compile and quietly repaint the skins. The colour names must be keys of KIT
// or "", and not null, because CheckTable reads their first character.
struct SkinRow {
    // Packed as 0xRRGGBB and written to the skin's own material, so unlike the other colours it
    // need not come from KIT.
    unsigned body;
    Pattern pattern;
    // "" stands for no colour. BuildSkin then passes White, which shows only if the pattern is
    // something other than PLAIN. The head and prop colours work the same way.
    const char* patternColor;
    Head head;
    // For the four kinds of ears this colours the inner ear alone; the outer ear takes the body's
    // material. For antennae it colours the tips.
    const char* headColor;
    Face face;
    Prop prop;
    const char* propColor;
};

// The kit's colours, by name.
const std::map<std::string, unsigned> KIT = {
    {"White", 0xF7F5EF}, {"Cream", 0xFFE6BF}, {"Black", 0x2C2C36},  {"Gold", 0xFFC73A},
    {"Red", 0xE64848},   {"Pink", 0xFF8DB6},  {"Blue", 0x3F7CE0},   {"Sky", 0x80CCF4},
    {"Green", 0x39B26E}, {"Lime", 0xA8E05A},  {"Purple", 0x9A6ADB}, {"Orange", 0xFF983A},
    {"Brown", 0x8A5A3A}, {"Grey", 0xA0A6AE},  {"Navy", 0x2F3F7C},   {"Teal", 0x2BB3A6},
};

using P = Pattern;
using H = Head;
using F = Face;
using R = Prop;

// One row per skin, SK001 first. SK001 to SK003 are also the skins the
// theme rotation puts on, so they stay simple and bright.
const std::vector<SkinRow> TABLE = {
    {0xEF5A5A, P::PLAIN, "", H::NONE, "", F::NONE, R::NONE, ""},                             // SK001
    {0x4C8FE8, P::BELLY, "Cream", H::NONE, "", F::NONE, R::NONE, ""},                        // SK002
    {0xF6C744, P::PLAIN, "", H::NONE, "", F::BLUSH, R::NONE, ""},                            // SK003
    {0x5CC77A, P::BELLY, "Cream", H::CAT, "Pink", F::NONE, R::NONE, ""},                     // SK004
    {0xFF9FC0, P::PLAIN, "", H::BUNNY, "White", F::BLUSH, R::NONE, ""},                      // SK005
    {0x9C6B4A, P::BELLY, "Cream", H::BEAR, "Brown", F::NONE, R::NONE, ""},                   // SK006
    {0xB0B6BE, P::PLAIN, "", H::MOUSE, "Pink", F::NONE, R::BOWTIE, "Red"},                   // SK007
    {0x7A5BD6, P::STRIPES, "Gold", H::TOPHAT, "Black", F::MONOCLE, R::NONE, ""},             // SK008
    {0xFF8A3D, P::SPOTS, "Brown", H::PARTY, "Blue", F::NONE, R::NONE, ""},                   // SK009
    {0x39B5A8, P::PLAIN, "", H::CAP, "Red", F::SHADES, R::NONE, ""},                         // SK010
    {0xE94B6B, P::PLAIN, "", H::DEVIL, "Red", F::NONE, R::CAPE, "Black"},                    // SK011
    {0xF4F1EA, P::PLAIN, "", H::UNICORN, "Gold", F::BLUSH, R::NONE, ""},                     // SK012
    {0x6EA8D8, P::PANTS, "Navy", H::VIKING, "Grey", F::MOUSTACHE, R::NONE, ""},              // SK013
    {0xFFD23F, P::PLAIN, "", H::CROWN, "Gold", F::NONE, R::CAPE, "Red"},                     // SK014
    {0xA6E05A, P::SPOTS, "Green", H::SPROUT, "Green", F::NONE, R::NONE, ""},                 // SK015
    {0x8FD3FF, P::PLAIN, "", H::HALO, "Gold", F::BLUSH, R::NONE, ""},                        // SK016
    {0xF3EEE6, P::PANTS, "Black", H::CHEF, "White", F::MOUSTACHE, R::NONE, ""},              // SK017
    {0x2F3F7C, P::STRIPES, "White", H::BEANIE, "Red", F::NONE, R::SCARF, "Red"},             // SK018
    {0xC85AD9, P::PLAIN, "", H::BOW, "Pink", F::ROUND, R::NONE, ""},                         // SK019
    {0x4FC3A1, P::PLAIN, "", H::ANTENNA, "Lime", F::NONE, R::BELT, "Grey"},                  // SK020
    {0x333542, P::BELLY, "White", H::NONE, "", F::SHADES, R::TIE, "Red"},                    // SK021
    {0xFF6F61, P::STRIPES, "White", H::NONE, "", F::NONE, R::BACKPACK, "Blue"},              // SK022
    {0xFFB347, P::STRIPES, "Black", H::CAT, "Orange", F::NONE, R::NONE, ""},                 // SK023
    {0x8E7CC3, P::PLAIN, "", H::BUNNY, "Purple", F::NONE, R::SCARF, "Gold"},                 // SK024
    {0x5A3A2A, P::BELLY, "Orange", H::BEAR, "Brown", F::BLUSH, R::NONE, ""},                 // SK025
    {0x9AA0A8, P::PLAIN, "", H::MOUSE, "Pink", F::ROUND, R::NONE, ""},                       // SK026
    {0x1F8A5B, P::PLAIN, "", H::TOPHAT, "Green", F::NONE, R::BOWTIE, "Gold"},                // SK027
    {0xFFE066, P::SPOTS, "Red", H::PARTY, "Pink", F::BLUSH, R::NONE, ""},                    // SK028
    {0x3F7CE0, P::PANTS, "White", H::CAP, "Blue", F::NONE, R::BACKPACK, "Orange"},           // SK029
    {0x7C1F2C, P::PLAIN, "", H::DEVIL, "Black", F::SHADES, R::NONE, ""},                     // SK030
    {0xFFC2E0, P::BELLY, "White", H::UNICORN, "Purple", F::NONE, R::NONE, ""},               // SK031
    {0xC9873E, P::PLAIN, "", H::VIKING, "Grey", F::NONE, R::BELT, "Brown"},                  // SK032
    {0x6A2C91, P::STRIPES, "Gold", H::CROWN, "Gold", F::MONOCLE, R::NONE, ""},               // SK033
    {0x8BC34A, P::BELLY, "Lime", H::SPROUT, "Green", F::BLUSH, R::NONE, ""},                 // SK034
    {0xFFFFFF, P::PLAIN, "", H::HALO, "Gold", F::NONE, R::CAPE, "Sky"},                      // SK035
    {0xE0524B, P::PANTS, "White", H::CHEF, "White", F::NONE, R::BOWTIE, "Black"},            // SK036
    {0x59B8E6, P::PLAIN, "", H::BEANIE, "Orange", F::ROUND, R::NONE, ""},                    // SK037
    {0xFF7EB3, P::SPOTS, "White", H::BOW, "Red", F::NONE, R::NONE, ""},                      // SK038
    {0x7ED957, P::PLAIN, "", H::ANTENNA, "Purple", F::SHADES, R::NONE, ""},                  // SK039
    {0x2CB5E8, P::BELLY, "White", H::NONE, "", F::MOUSTACHE, R::TIE, "Navy"},                // SK040
    {0xF28C28, P::PANTS, "Brown", H::NONE, "", F::ROUND, R::SCARF, "Green"},                 // SK041
    {0x444444, P::BELLY, "Grey", H::CAT, "Pink", F::BLUSH, R::BELT, "Red"},                  // SK042
    {0xF5F5F5, P::SPOTS, "Black", H::BUNNY, "Pink", F::NONE, R::BOWTIE, "Blue"},             // SK043
    {0xD2A679, P::BELLY, "Cream", H::BEAR, "Brown", F::NONE, R::SCARF, "Red"},               // SK044
    {0x5E6BD8, P::PLAIN, "", H::MOUSE, "Sky", F::NONE, R::BACKPACK, "Gold"},                 // SK045
    {0x111827, P::PLAIN, "", H::TOPHAT, "Black", F::MONOCLE, R::CAPE, "Purple"},             // SK046
    {0x00B894, P::STRIPES, "Lime", H::PARTY, "Gold", F::SHADES, R::NONE, ""},                // SK047
    {0xFDCB6E, P::PANTS, "Blue", H::CAP, "Green", F::NONE, R::NONE, ""},                     // SK048
    {0xD63031, P::SPOTS, "Black", H::DEVIL, "Gold", F::NONE, R::TIE, "Black"},               // SK049
    {0xA29BFE, P::STRIPES, "White", H::UNICORN, "Pink", F::BLUSH, R::SCARF, "Pink"},         // SK050
    {0x636E72, P::PANTS, "Brown", H::VIKING, "Gold", F::MOUSTACHE, R::BELT, "Gold"},         // SK051
    {0xE17055, P::BELLY, "Gold", H::CROWN, "Gold", F::NONE, R::BOWTIE, "Navy"},              // SK052
    {0x55EFC4, P::PLAIN, "", H::SPROUT, "Green", F::ROUND, R::BACKPACK, "Brown"},            // SK053
    {0xFAB1A0, P::BELLY, "White", H::HALO, "Gold", F::NONE, R::BOWTIE, "Pink"},              // SK054
    {0x0984E3, P::PANTS, "Navy", H::CHEF, "White", F::NONE, R::SCARF, "Red"},                // SK055
    {0xFD79A8, P::STRIPES, "Purple", H::BEANIE, "Teal", F::BLUSH, R::NONE, ""},              // SK056
    {0x6C5CE7, P::SPOTS, "Gold", H::BOW, "Gold", F::SHADES, R::CAPE, "Gold"},                // SK057
    {0x00CEC9, P::BELLY, "White", H::ANTENNA, "Red", F::MONOCLE, R::TIE, "Gold"},            // SK058
    {0x2D3436, P::STRIPES, "Orange", H::CAT, "Orange", F::SHADES, R::SCARF, "Orange"},       // SK059
    {0xFFEAA7, P::SPOTS, "Orange", H::BUNNY, "Orange", F::MOUSTACHE, R::BACKPACK, "Green"},  // SK060
    {0xFFD700, P::STRIPES, "Black", H::CROWN, "Gold", F::SHADES, R::CAPE, "Purple"},         // SK061
};

// The id is both the file name and the reference between files, so every writer and RenderIcons
// must get it from here. Zero padding gives 7 -> "SK007" and 61 -> "SK061".
std::string IdOf(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "SK%03d", n);
    return buffer;
}

// Prices rise from 0 for the starting skin: 100 for the first one to buy,
// then by a little more each step, in whole tens.
int PriceOf(int n) {
    // Row 1 is free, and this also catches numbers below 1, which would otherwise give a negative
    // k.
    if (n <= 1)
        return 0;
    // k counts the steps after the first paid skin, so SK002 has k = 0 and costs exactly the base
    // 100.
    double k = n - 2;
    // The square term makes the steps grow slowly. SK003 (k = 1) gives 120.4 and is priced 120;
    // SK012 (k = 10) gives 340; SK061 (k = 59) gives 100 + 1180 + 1392.4 = 2672.4 and is priced
    // 2670.
    double raw = 100.0 + 20.0 * k + 0.4 * k * k;
    return static_cast<int>(std::lround(raw / 10.0)) * 10;
}

// Turns 0xRRGGBB into an opaque [r, g, b, 1] array of fractions.
Json Color(unsigned rgb) {
    // Three decimals keep the files short and stable between runs. 0xEF5A5A gives 239/255 -> 0.937
    // and 90/255 -> 0.353 twice.
    auto c = [&](int shift) { return std::round(((rgb >> shift) & 0xFF) / 255.0 * 1000.0) / 1000.0; };
    return Json::array({c(16), c(8), c(0), 1.0});
}

// The path has no extension and is relative to the resource root; WriteAll writes the matching
// file under the same folder with ".json" added, so the two must change together.
std::string KitMaterial(const std::string& color) {
    return "Prefabs/Materials/Kit/" + color;
}

// Rounding happens in double, so a float such as 0.45f is written as 0.45 and not with the long
// tail that its exact value would print.
Json Vec(glm::vec3 v) {
    auto r = [](float x) { return std::round(x * 1000.0) / 1000.0; };
    return Json::array({r(v.x), r(v.y), r(v.z)});
}

// Parts are purely visual: a mesh and a material, no collider, so a skin
// never changes how a character moves. Parts that shape the figure's
// outline (hats, ears, props) are drawn with the body's dark line round
// them, `outline` (the width the body template gives its own); what lies
// on the body or on another part (patterns, faces, inner ears) is not: at
// phone size its line would only be noise.
struct Parts {
    Json nodes = Json::array();
    // Read at the moment Add runs, so a change affects later parts and leaves those already added
    // alone. Zero means no line.
    float outline = 0.0f;
    void Add(const std::string& name, const std::string& mesh, const std::string& material,
             glm::vec3 position, glm::vec3 scale, glm::vec3 rotation = glm::vec3(0.0f), bool inlay = false) {
        Json node;
        node["name"] = name;
        node["position"] = Vec(position);
        // A zero rotation is left out of the node to keep the file short. Negative zero compares
        // equal to zero, so the mirrored half of an unrotated pair leaves it out too.
        if (rotation != glm::vec3(0.0f))
            node["rotation"] = Vec(rotation);
        node["scale"] = Vec(scale);
        Json renderer{{"type", "MeshRenderer"}, {"materials", Json::array({material})}};
        // The key is written only when there is a line to draw. `inlay` lets a single part opt out
        // while its neighbours keep theirs, as the inner ears do inside AddHead.
        if (outline > 0.0f && !inlay)
            renderer["outline"] = std::round(outline * 1000.0) / 1000.0;
        node["components"] = Json::array({Json{{"type", "MeshFilter"}, {"mesh", mesh}}, std::move(renderer)});
        nodes.push_back(std::move(node));
    }
    // A left/right pair mirrored in x (and in the z rotation).
    void Pair(const std::string& name, const std::string& mesh, const std::string& material,
              glm::vec3 position, glm::vec3 scale, glm::vec3 rotation = glm::vec3(0.0f), bool inlay = false) {
        // The caller describes the half at positive x, named R. Mirroring across x = 0 reverses
        // turns about y and z but keeps those about x: a cat ear at x 0.19 with z rotation -22
        // gets a twin at x -0.19 with +22, so both lean outwards.
        Add(name + "L", mesh, material, {-position.x, position.y, position.z}, scale,
            {rotation.x, -rotation.y, -rotation.z}, inlay);
        Add(name + "R", mesh, material, position, scale, rotation, inlay);
    }
};

// Names the trailing bool at the call sites. Patterns and faces do not need it, since BuildSkin
// adds them while Parts::outline is zero.
constexpr bool INLAY = true;

// Whether the body's own tuft shows: hats and helmets cover it.
bool KeepsTuft(Head head) {
    switch (head) {
        case Head::TOPHAT:
        case Head::BEANIE:
        case Head::CAP:
        case Head::CHEF:
        case Head::VIKING:
        case Head::CROWN:
            return false;
        default:
            return true;
    }
}

// Coordinates here and in the other Add functions are in the figure's own space: y is up, the
// front faces negative z and the back positive z. `m` is the pattern's material path.
void AddPattern(Parts& parts, Pattern pattern, const std::string& m) {
    switch (pattern) {
        case Pattern::PLAIN:
            break;
        case Pattern::BELLY:
            parts.Add("Belly", "sphere", m, {0.0f, 0.45f, -0.2f}, {0.5f, 0.58f, 0.34f});
            break;
        case Pattern::STRIPES:
            // An unrotated torus lies flat, so it rings the upright body; the two differ in height
            // alone.
            parts.Add("Stripe1", "torus", m, {0.0f, 0.34f, 0.0f}, {0.58f, 0.3f, 0.58f});
            parts.Add("Stripe2", "torus", m, {0.0f, 0.62f, 0.0f}, {0.58f, 0.3f, 0.58f});
            break;
        case Pattern::SPOTS:
            // The spots are spread by hand, three towards the front, one on the side and one on
            // the back, so the pattern shows from more than the icon's angle.
            parts.Add("Spot1", "sphere", m, {0.2f, 0.5f, -0.26f}, {0.15f, 0.15f, 0.15f});
            parts.Add("Spot2", "sphere", m, {-0.18f, 0.3f, -0.27f}, {0.12f, 0.12f, 0.12f});
            parts.Add("Spot3", "sphere", m, {-0.28f, 0.62f, -0.12f}, {0.13f, 0.13f, 0.13f});
            parts.Add("Spot4", "sphere", m, {0.3f, 0.28f, 0.1f}, {0.14f, 0.14f, 0.14f});
            parts.Add("Spot5", "sphere", m, {-0.05f, 0.72f, 0.3f}, {0.14f, 0.14f, 0.14f});
            break;
        case Pattern::PANTS:
            // The width of 0.73 is shared with the belt, so a change to the body's girth has to be
            // followed in both places.
            parts.Add("Pants", "cylinder", m, {0.0f, 0.24f, 0.0f}, {0.73f, 0.24f, 0.73f});
            break;
    }
}

// `m` is the row's head colour and `body` the skin's own material, which ears use so that they
// look grown on. Details such as the hat band, pompoms and rims take fixed kit colours whatever
// the row says.
void AddHead(Parts& parts, Head head, const std::string& m, const std::string& body) {
    const std::string white = KitMaterial("White");
    const std::string pink = KitMaterial("Pink");
    const std::string gold = KitMaterial("Gold");
    switch (head) {
        case Head::NONE:
            break;
        case Head::TOPHAT:
            parts.Add("HatBrim", "cylinder", m, {0.0f, 1.17f, 0.0f}, {0.62f, 0.02f, 0.62f});
            parts.Add("HatCrown", "cylinder", m, {0.0f, 1.38f, 0.0f}, {0.4f, 0.2f, 0.4f});
            // Slightly wider than the crown, 0.41 against 0.4, so the band stands proud of it
            // instead of sharing its surface and flickering.
            parts.Add("HatBand", "cylinder", KitMaterial("Red"), {0.0f, 1.24f, 0.0f}, {0.41f, 0.045f, 0.41f});
            break;
        case Head::BEANIE:
            parts.Add("Beanie", "sphere", m, {0.0f, 1.06f, 0.0f}, {0.76f, 0.46f, 0.76f});
            parts.Add("BeanieRim", "torus", white, {0.0f, 1.0f, 0.0f}, {0.62f, 0.45f, 0.62f});
            parts.Add("Pompom", "sphere", white, {0.0f, 1.32f, 0.0f}, {0.2f, 0.2f, 0.2f});
            break;
        case Head::CROWN: {
            parts.Add("CrownBand", "cylinder", m, {0.0f, 1.18f, 0.0f}, {0.5f, 0.07f, 0.5f});
            for (int i = 0; i < 5; ++i) {
                // Starting at 90 degrees puts the first point at the front: cos 90 = 0 and -sin 90
                // = -1 give x 0, z -0.22. The next, at 162 degrees, lands near x -0.209, z -0.068,
                // and steps of 72 close the circle after five.
                float a = glm::radians(90.0f + 72.0f * static_cast<float>(i));
                glm::vec3 at{0.22f * std::cos(a), 1.31f, -0.22f * std::sin(a)};
                parts.Add("CrownPoint" + std::to_string(i + 1), "cone", m, at, {0.12f, 0.2f, 0.12f});
            }
            parts.Add("CrownGem", "sphere", KitMaterial("Red"), {0.0f, 1.19f, -0.25f}, {0.08f, 0.08f, 0.05f});
            break;
        }
        case Head::PARTY:
            parts.Add("PartyHat", "cone", m, {0.05f, 1.22f, 0.0f}, {0.34f, 0.46f, 0.34f},
                      {0.0f, 0.0f, -12.0f});
            // Moved sideways from the hat's x of 0.05 to 0.1 so that it sits on the tip of the
            // tilted cone. Change the tilt and this must follow.
            parts.Add("PartyPompom", "sphere", gold, {0.1f, 1.46f, 0.0f}, {0.12f, 0.12f, 0.12f});
            break;
        case Head::CAP:
            parts.Add("CapDome", "sphere", m, {0.0f, 1.08f, 0.0f}, {0.72f, 0.42f, 0.72f});
            parts.Add("CapVisor", "cylinder", m, {0.0f, 1.08f, -0.3f}, {0.42f, 0.015f, 0.32f});
            parts.Add("CapButton", "sphere", white, {0.0f, 1.29f, 0.0f}, {0.07f, 0.05f, 0.07f});
            break;
        case Head::BOW:
            parts.Pair("BowLoop", "sphere", m, {0.13f, 1.22f, 0.0f}, {0.2f, 0.15f, 0.09f},
                       {0.0f, 0.0f, -20.0f});
            parts.Add("BowKnot", "sphere", m, {0.0f, 1.22f, 0.0f}, {0.09f, 0.09f, 0.09f});
            break;
        case Head::SPROUT:
            parts.Add("SproutStem", "cylinder", m, {0.0f, 1.3f, 0.0f}, {0.035f, 0.1f, 0.035f});
            parts.Pair("SproutLeaf", "sphere", m, {0.1f, 1.41f, 0.0f}, {0.2f, 0.06f, 0.11f},
                       {0.0f, 0.0f, 20.0f});
            break;
        case Head::HALO:
            parts.Add("Halo", "torus", m, {0.0f, 1.45f, 0.0f}, {0.42f, 0.3f, 0.42f});
            break;
        case Head::CHEF:
            parts.Add("ChefBand", "cylinder", m, {0.0f, 1.17f, 0.0f}, {0.52f, 0.08f, 0.52f});
            parts.Add("ChefPuff", "sphere", m, {0.0f, 1.38f, 0.0f}, {0.62f, 0.38f, 0.62f});
            break;
        case Head::CAT:
            parts.Pair("Ear", "cone", body, {0.19f, 1.12f, 0.0f}, {0.2f, 0.26f, 0.12f}, {0.0f, 0.0f, -22.0f});
            // Same tilt as the outer ear, but smaller and moved 0.04 towards the front, so the
            // coloured part shows on the face side and the rest stays inside the ear. The other
            // ears are built the same way.
            parts.Pair("EarInner", "cone", m, {0.185f, 1.12f, -0.04f}, {0.12f, 0.17f, 0.06f},
                       {0.0f, 0.0f, -22.0f}, INLAY);
            break;
        case Head::BUNNY:
            parts.Pair("Ear", "capsule", body, {0.12f, 1.38f, 0.03f}, {0.12f, 0.22f, 0.08f},
                       {0.0f, 0.0f, -10.0f});
            parts.Pair("EarInner", "capsule", m, {0.125f, 1.38f, -0.01f}, {0.06f, 0.16f, 0.04f},
                       {0.0f, 0.0f, -10.0f}, INLAY);
            break;
        case Head::BEAR:
            parts.Pair("Ear", "sphere", body, {0.24f, 1.1f, 0.02f}, {0.19f, 0.19f, 0.1f});
            parts.Pair("EarInner", "sphere", m, {0.24f, 1.1f, -0.02f}, {0.1f, 0.1f, 0.05f}, glm::vec3(0.0f),
                       INLAY);
            break;
        case Head::MOUSE:
            parts.Pair("Ear", "sphere", body, {0.27f, 1.13f, 0.02f}, {0.32f, 0.32f, 0.07f});
            parts.Pair("EarInner", "sphere", m, {0.27f, 1.13f, -0.01f}, {0.2f, 0.2f, 0.04f}, glm::vec3(0.0f),
                       INLAY);
            break;
        case Head::ANTENNA:
            parts.Pair("Antenna", "cylinder", KitMaterial("Black"), {0.11f, 1.3f, 0.0f},
                       {0.03f, 0.13f, 0.03f}, {0.0f, 0.0f, -18.0f});
            // The tip stands further out than the stem, x 0.16 against 0.11, because the stem
            // leans outwards by 18 degrees.
            parts.Pair("AntennaTip", "sphere", m, {0.16f, 1.45f, 0.0f}, {0.12f, 0.12f, 0.12f});
            break;
        case Head::DEVIL:
            parts.Pair("Horn", "cone", m, {0.17f, 1.17f, -0.04f}, {0.12f, 0.22f, 0.12f},
                       {0.0f, 0.0f, -25.0f});
            break;
        case Head::UNICORN:
            parts.Add("Horn", "cone", m, {0.0f, 1.22f, -0.12f}, {0.11f, 0.36f, 0.11f}, {-22.0f, 0.0f, 0.0f});
            parts.Add("Mane", "sphere", pink, {0.0f, 1.08f, 0.2f}, {0.22f, 0.3f, 0.16f});
            break;
        case Head::VIKING:
            parts.Add("Helmet", "sphere", m, {0.0f, 1.06f, 0.0f}, {0.76f, 0.46f, 0.76f});
            parts.Add("HelmetRim", "torus", gold, {0.0f, 1.0f, 0.0f}, {0.62f, 0.4f, 0.62f});
            parts.Pair("Horn", "cone", white, {0.38f, 1.24f, 0.0f}, {0.13f, 0.3f, 0.13f},
                       {0.0f, 0.0f, -55.0f});
            break;
    }
}

// These parts sit near z -0.34, just at the front surface of the head, and are added while the
// outline is off.
void AddFace(Parts& parts, Face face) {
    const std::string black = KitMaterial("Black");
    switch (face) {
        case Face::NONE:
            break;
        // A torus lies flat by default; the 90 degrees about x stand it up so that the ring faces
        // forwards. The monocle does the same with one ring on the positive x side.
        case Face::ROUND:
            parts.Pair("GlassRim", "torus", black, {0.13f, 0.9f, -0.34f}, {0.22f, 0.22f, 0.22f},
                       {90.0f, 0.0f, 0.0f});
            parts.Add("GlassBridge", "cube", black, {0.0f, 0.92f, -0.355f}, {0.06f, 0.025f, 0.025f});
            break;
        case Face::SHADES:
            parts.Pair("Shade", "cube", black, {0.13f, 0.91f, -0.345f}, {0.22f, 0.13f, 0.04f});
            parts.Add("ShadeBridge", "cube", black, {0.0f, 0.93f, -0.35f}, {0.1f, 0.03f, 0.03f});
            break;
        case Face::BLUSH:
            parts.Pair("Cheek", "sphere", KitMaterial("Pink"), {0.21f, 0.78f, -0.27f}, {0.11f, 0.06f, 0.05f},
                       {0.0f, -30.0f, 0.0f});
            break;
        case Face::MOUSTACHE:
            parts.Pair("Moustache", "sphere", KitMaterial("Brown"), {0.07f, 0.77f, -0.33f},
                       {0.15f, 0.06f, 0.06f}, {0.0f, 0.0f, 18.0f});
            break;
        case Face::MONOCLE:
            parts.Add("Monocle", "torus", KitMaterial("Gold"), {0.13f, 0.9f, -0.345f}, {0.24f, 0.24f, 0.24f},
                      {90.0f, 0.0f, 0.0f});
            parts.Add("MonocleChain", "cylinder", KitMaterial("Gold"), {0.22f, 0.75f, -0.32f},
                      {0.012f, 0.12f, 0.012f}, {0.0f, 0.0f, 15.0f});
            break;
    }
}

// The pieces are placed to go with any head or face, because a row may combine them freely: front
// pieces lie at negative z, the backpack and the cape at positive z.
void AddProp(Parts& parts, Prop prop, const std::string& m) {
    switch (prop) {
        case Prop::NONE:
            break;
        case Prop::BOWTIE:
            // A quarter turn lays the cones on their sides, and Pair reverses it for the other
            // half, so that the two mirror each other about the knot.
            parts.Pair("BowTie", "cone", m, {0.07f, 0.64f, -0.35f}, {0.14f, 0.12f, 0.06f},
                       {0.0f, 0.0f, 90.0f});
            parts.Add("BowTieKnot", "sphere", m, {0.0f, 0.64f, -0.36f}, {0.07f, 0.07f, 0.06f});
            break;
        case Prop::SCARF:
            parts.Add("Scarf", "torus", m, {0.0f, 0.7f, 0.0f}, {0.64f, 0.5f, 0.64f});
            parts.Add("ScarfTail", "cube", m, {0.14f, 0.52f, -0.33f}, {0.1f, 0.24f, 0.05f},
                      {0.0f, 0.0f, 8.0f});
            break;
        case Prop::BACKPACK:
            parts.Add("Backpack", "capsule", m, {0.0f, 0.55f, 0.36f}, {0.42f, 0.22f, 0.22f});
            parts.Pair("Strap", "cube", KitMaterial("Black"), {0.17f, 0.6f, -0.06f}, {0.05f, 0.05f, 0.72f});
            break;
        case Prop::CAPE:
            parts.Add("Cape", "cube", m, {0.0f, 0.5f, 0.36f}, {0.62f, 0.72f, 0.03f}, {8.0f, 0.0f, 0.0f});
            parts.Add("CapeClasp", "sphere", KitMaterial("Gold"), {0.0f, 0.8f, -0.3f}, {0.08f, 0.08f, 0.05f});
            break;
        case Prop::TIE:
            parts.Add("TieKnot", "cube", m, {0.0f, 0.68f, -0.35f}, {0.08f, 0.07f, 0.04f});
            parts.Add("Tie", "cube", m, {0.0f, 0.5f, -0.35f}, {0.08f, 0.26f, 0.03f});
            // A small square turned by 45 degrees makes the pointed end. Its centre, y 0.37, is
            // the lower edge of the strip above, 0.5 - 0.26 / 2, so the lower corner is what
            // shows.
            parts.Add("TieTip", "cube", m, {0.0f, 0.37f, -0.345f}, {0.08f, 0.08f, 0.03f},
                      {0.0f, 0.0f, 45.0f});
            break;
        case Prop::BELT:
            parts.Add("Belt", "cylinder", m, {0.0f, 0.42f, 0.0f}, {0.73f, 0.04f, 0.73f});
            parts.Add("Buckle", "cube", KitMaterial("Gold"), {0.0f, 0.42f, -0.365f}, {0.13f, 0.1f, 0.03f});
            break;
    }
}

// Replaces the file if it exists and creates missing folders on the way.
bool WriteText(const fs::path& file, const std::string& text) {
    std::error_code ec;
    // The error code is there to stop an exception. A folder that could not be made shows up as
    // the failed open below, which logs it.
    fs::create_directories(file.parent_path(), ec);
    // Binary mode keeps the line ends as plain '\n' on every platform, so the generated files do
    // not differ between machines.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        zv::Log::Error("zorvane-skins: cannot write ", file.string());
        return false;
    }
    out << text << '\n';
    return static_cast<bool>(out);
}

// False means the file could not be opened or parsed, and the reason has been logged; `out` should
// not be used then.
bool ReadJson(const fs::path& file, Json& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        zv::Log::Error("zorvane-skins: cannot read ", file.string());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With the last argument false a syntax error gives a discarded value instead of an exception,
    // and the check below turns it into an ordinary failure.
    out = Json::parse(text.str(), nullptr, false);
    if (out.is_discarded()) {
        zv::Log::Error("zorvane-skins: ", file.string(), " is not JSON");
        return false;
    }
    return true;
}

// Used for both kinds of material: WriteAll passes a gloss of 0.45 for the kit and 0.5 for bodies,
// which makes bodies a little shinier.
Json Material(unsigned rgb, double gloss) {
    // The JSON library reads a brace list as an object when each entry is a pair that starts with
    // a string. An entry of another shape would turn the whole list into an array. The other
    // records here rely on this too.
    return Json{{"asset", "Material"}, {"shader", "lit"}, {"color", Color(rgb)}, {"glossiness", gloss}};
}

// The body template with this row's colour and parts under "Figure".
bool BuildSkin(const Json& base, int n, const SkinRow& row, Json& out) {
    const std::string id = IdOf(n);
    const std::string body = "Prefabs/Materials/Skins/" + id;
    out = base;
    out["name"] = id;
    // Points into `out`, so the outer children array must not grow or shrink while it is in use.
    // Replacing the figure's own children at the end is fine.
    Json* figure = nullptr;
    for (Json& child : out["children"]) {
        if (child.value("name", "") == "Figure")
            figure = &child;
    }
    // Indexing a missing "children" key creates a null, which is not an array, so a figure without
    // the key is refused here as well.
    if (!figure || !(*figure)["children"].is_array()) {
        zv::Log::Error("zorvane-skins: the body template has no \"Figure\" with children");
        return false;
    }
    // The figure's parts are gathered in a new list instead of being erased from the one being
    // walked: first the template's parts in their order, then the row's.
    Json kept = Json::array();
    float outline = 0.0f;
    for (Json& part : (*figure)["children"]) {
        const std::string name = part.value("name", "");
        // "Cap" is the template's name for the tuft and has nothing to do with Head::CAP.
        if (name == "Cap" && !KeepsTuft(row.head))
            continue;
        // Only the skin and the tuft take the body colour; other template parts keep the materials
        // they came with.
        if (name == "Skin" || name == "Cap") {
            for (Json& c : part["components"]) {
                if (c.value("type", "") == "MeshRenderer")
                    c["materials"] = Json::array({body});
                // The body's own line width is picked up on the way so that hats and props match
                // it. If the template gives none, it stays 0 and the added parts have no line
                // either.
                if (name == "Skin" && c.value("type", "") == "MeshRenderer")
                    outline = c.value("outline", 0.0f);
            }
        }
        kept.push_back(part);
    }
    Parts parts;
    // Added while parts.outline still has its starting value of 0, so patterns get no line. Moving
    // this below the assignment that follows would outline every spot and stripe.
    AddPattern(parts, row.pattern, KitMaterial(*row.patternColor ? row.patternColor : "White"));
    parts.outline = outline;
    AddHead(parts, row.head, KitMaterial(*row.headColor ? row.headColor : "White"), body);
    // Off for the face and back on for the prop; the order of these steps is what decides who is
    // outlined.
    parts.outline = 0.0f;
    AddFace(parts, row.face);
    parts.outline = outline;
    AddProp(parts, row.prop, KitMaterial(*row.propColor ? row.propColor : "White"));
    for (Json& p : parts.nodes)
        kept.push_back(std::move(p));
    (*figure)["children"] = std::move(kept);
    return true;
}

// Runs before anything is written, because a misspelt colour would otherwise end up as a path to a
// material that WriteAll never makes. It goes through the whole table, so one run reports every
// bad row.
bool CheckTable() {
    // The empty name passes, as BuildSkin replaces it with White.
    auto known = [](const char* name) { return *name == '\0' || KIT.count(name) != 0; };
    bool ok = TABLE.size() == 61;
    if (!ok)
        zv::Log::Error("zorvane-skins: the table has ", TABLE.size(), " rows; the game has 61 skins");
    for (size_t i = 0; i < TABLE.size(); ++i) {
        const SkinRow& r = TABLE[i];
        if (!known(r.patternColor) || !known(r.headColor) || !known(r.propColor)) {
            zv::Log::Error("zorvane-skins: row ", i + 1, " names a colour the kit does not have");
            ok = false;
        }
    }
    return ok;
}

// Needs the body template already in the folder; it is read here and not generated. A failed write
// is remembered and the rest still goes ahead, while an unreadable or unfit template ends the run.
bool WriteAll(const fs::path& resources) {
    Json base;
    if (!ReadJson(resources / "Prefabs/Parts/KibboBody.json", base))
        return false;
    bool ok = true;
    // The write stands to the left of `&& ok` on purpose: the other way round, the first failure
    // would skip every later write. The same form is used for the skin files below.
    for (const auto& [name, rgb] : KIT)
        ok =
            WriteText(resources / ("Prefabs/Materials/Kit/" + name + ".json"), Material(rgb, 0.45).dump(2)) &&
            ok;
    for (int n = 1; n <= static_cast<int>(TABLE.size()); ++n) {
        // Skin numbers start at 1 and the table at 0, so SK001 is row 0. Inserting a row in the
        // middle would therefore shift the id, price and icon of every skin after it.
        const SkinRow& row = TABLE[static_cast<size_t>(n - 1)];
        const std::string id = IdOf(n);
        Json skin;
        // Stops at once, since all rows share the template and the next one would fail in the same
        // way.
        if (!BuildSkin(base, n, row, skin))
            return false;
        ok = WriteText(resources / ("Prefabs/Materials/Skins/" + id + ".json"),
                       Material(row.body, 0.5).dump(2)) &&
             ok;
        ok = WriteText(resources / ("Prefabs/MagnetableObject/" + id + ".json"), skin.dump(2)) && ok;
        // Refers to the stage character through "template" instead of repeating its parts, so the
        // two cannot drift apart; only the name is given again.
        Json worn{{"template", "Prefabs/MagnetableObject/" + id}, {"name", id}};
        ok = WriteText(resources / ("Prefabs/" + id + ".json"), worn.dump(2)) && ok;
        // The shop record points to this sprite and the sprite to the PNG that RenderIcons writes,
        // so both have to use the same id and folder.
        Json sprite{{"asset", "Sprite"}, {"texture", "Textures/Skins/" + id}};
        ok = WriteText(resources / ("Sprites/Skins/" + id + ".json"), sprite.dump(2)) && ok;
        Json record{{"asset", "SkinSO"},
                    {"skinProperty",
                     {{"id", id},
                      {"skinObj", "Prefabs/MagnetableObject/" + id},
                      {"price", PriceOf(n)},
                      {"icon", "Sprites/Skins/" + id}}}};
        ok = WriteText(resources / ("Prefabs/UI/SkinProperty/" + id + ".json"), record.dump(2)) && ok;
    }
    std::printf("zorvane-skins: wrote %zu skins under %s\n", TABLE.size(), resources.string().c_str());
    return ok;
}

// Draws one frame and reads it back.
bool DrawFrame(zv::Engine& engine, std::vector<uint8_t>& rgba, int& w, int& h) {
    // A frame whose draw was skipped (a new context, a resize) is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        engine.Frame(1.0 / 30.0);
        if (engine.scene().GetSystem<zv::Renderer>().ReadFrame(rgba, w, h))
            return true;
    }
    return false;
}

// Renders every character twice, over black and over white, and recovers
// each pixel's coverage from the difference: the icon keeps soft edges on
// any background the shop puts behind it.
bool RenderIcons(const fs::path& resources, int size, const std::string& sheet) {
    zv::EngineOptions options;
    options.headless = false;
    // The engine wants the asset folder itself, which is the parent of its Resources folder.
    options.assetsDir = resources.parent_path().string();
    zv::Engine engine(options);
    zv::WindowOptions windowOptions;
    windowOptions.width = size;
    windowOptions.height = size;
    windowOptions.hidden = true;
    windowOptions.vsync = false;
    // Multisampling gives edge pixels partial coverage, and that is what the two-background method
    // below turns into soft alpha.
    windowOptions.samples = 4;
    windowOptions.samplesOnSoftware = true;
    std::unique_ptr<zv::Window> window = zv::Window::Open(windowOptions);
    if (!window) {
        zv::Log::Error("zorvane-skins: no window for rendering icons; run under xvfb-run");
        return false;
    }
    window->UpdateScreenSize();
    zv::Scene& scene = engine.scene();
    zv::GameObject* cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject->tag = "MainCamera";
    // A little above the face, looking slightly down, three-quarter view.
    cameraObject->transform().SetPosition({1.1f, 1.5f, -3.14f});
    // Position and angles belong together. Turned 20 degrees and tipped by 12, the view crosses x
    // = 0 about 3.2 units ahead, some 0.68 lower, near y 0.82, the middle of the figure. Moving
    // one without the other takes the character out of the centre.
    cameraObject->transform().SetEulerAngles({12.0f, -20.0f, 0.0f});
    zv::Camera* camera = cameraObject->AddComponent<zv::Camera>();
    // At about 3.3 units this shows roughly 0.88 above and below the centre, enough for tall hats
    // and ears.
    camera->fieldOfView = 30.0f;
    // The alpha recovery needs a flat background of known colour behind the character.
    camera->clearToColor = true;
    zv::GameObject* sun = scene.CreateGameObject("Sun");
    sun->transform().SetEulerAngles({40.0f, -30.0f, 0.0f});
    sun->AddComponent<zv::Light>()->intensity = 0.8f;

    // The first frame sets the context up; nothing is read from it.
    engine.Frame(1.0 / 30.0);
    const int columns = 8;
    // Rounds up: 61 icons in 8 columns give (61 + 7) / 8 = 8 rows, the last one holding 5.
    const int rows = (static_cast<int>(TABLE.size()) + columns - 1) / columns;
    // Starts as zeros, so unused cells and those of failed characters stay transparent. At the
    // default size of 192 the sheet is 1536 pixels square, about 9 MB.
    std::vector<uint8_t> sheetPixels(static_cast<size_t>(columns * size) * static_cast<size_t>(rows * size) *
                                     4);
    bool ok = true;
    for (int n = 1; n <= static_cast<int>(TABLE.size()); ++n) {
        const std::string id = IdOf(n);
        auto prefab = zv::Resources::LoadTemplate("Prefabs/MagnetableObject/" + id);
        if (!prefab) {
            ok = false;
            continue;
        }
        zv::GameObject* model = zv::Instantiate(*prefab, nullptr, false);
        // Parked: no physics step may move it between the two frames.
        if (auto* body = model->GetComponent<zv::Rigidbody>())
            body->isKinematic = true;
        std::vector<uint8_t> black, white;
        int w = 0, h = 0;
        camera->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
        // Both shots must show the same model in the same pose, as any movement between them would
        // be taken for transparency.
        bool drawn = DrawFrame(engine, black, w, h);
        camera->backgroundColor = {1.0f, 1.0f, 1.0f, 1.0f};
        drawn = drawn && DrawFrame(engine, white, w, h);
        // Removal and the frame after it come before the check for failure, so a character that
        // could not be read does not stay in the scene and appear in the next icon.
        zv::Destroy(model);
        engine.Frame(1.0 / 30.0);
        // The loop below indexes both buffers by the size of the first, so they must match.
        if (!drawn || black.size() != white.size()) {
            zv::Log::Error("zorvane-skins: could not read back the frame of ", id);
            ok = false;
            continue;
        }
        std::vector<uint8_t> icon(black.size());
        for (size_t p = 0; p < black.size(); p += 4) {
            // A pixel is colour * alpha + background * (1 - alpha), so white minus black leaves
            // 255 * (1 - alpha). With 100 over black and 227 over white the spread is 127 and
            // alpha 128. Opaque pixels do not change and give 255. The largest channel difference
            // is used.
            int spread = 0;
            for (int c = 0; c < 3; ++c)
                spread = std::max(spread, int(white[p + c]) - int(black[p + c]));
            int alpha = std::clamp(255 - spread, 0, 255);
            for (int c = 0; c < 3; ++c) {
                // The shot over black holds colour already multiplied by alpha, so it is divided
                // out again: 100 * 255 / 128 = 199. Fully clear pixels have no colour to recover
                // and would divide by zero. Rounding can push the result past 255, as 130 at alpha
                // 128 gives 258, hence the clamp.
                int v = alpha > 0 ? int(black[p + c]) * 255 / alpha : 0;
                icon[p + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
            icon[p + 3] = static_cast<uint8_t>(alpha);
        }
        // Cell positions are worked out from `size`, so a frame of another size would spill into
        // its neighbours or past the buffer. It is left off the sheet but still saved as an icon.
        if (!sheet.empty() && w == size && h == size) {
            // Over the shop's cell colour, to judge them as the player sees them.
            const int cx = ((n - 1) % columns) * size, cy = ((n - 1) / columns) * size;
            const uint8_t cell[3] = {255, 240, 214};
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    size_t from = (static_cast<size_t>(y) * w + x) * 4;
                    // The source row is w pixels long but the sheet's row is columns * size, so
                    // the two offsets need different strides.
                    size_t to = (static_cast<size_t>(cy + y) * columns * size + cx + x) * 4;
                    for (int c = 0; c < 3; ++c)
                        sheetPixels[to + c] = static_cast<uint8_t>(
                            (icon[from + c] * icon[from + 3] + cell[c] * (255 - icon[from + 3])) / 255);
                    sheetPixels[to + 3] = 255;
                }
            }
        }
        fs::path file = resources / ("Textures/Skins/" + id + ".png");
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        // The last argument is the length of a row in bytes, four per pixel with no padding. The
        // size is that of the frame actually read.
        if (!stbi_write_png(file.string().c_str(), w, h, 4, icon.data(), w * 4)) {
            zv::Log::Error("zorvane-skins: cannot write ", file.string());
            ok = false;
        }
    }
    // Written once after the loop, so it also comes out when some characters failed. Its folder is
    // not created here and has to exist.
    if (!sheet.empty() && !stbi_write_png(sheet.c_str(), columns * size, rows * size, 4, sheetPixels.data(),
                                          columns * size * 4)) {
        zv::Log::Error("zorvane-skins: cannot write ", sheet);
        ok = false;
    }
    std::printf("zorvane-skins: rendered %zu icons of %dx%d\n", TABLE.size(), size, size);
    return ok;
}

}  // namespace

// Returns 0 when everything asked for succeeded and 1 when the table check, a write or a render
// failed; the argument parser returns its own codes.
int main(int argc, char** argv) {
    CLI::App app{"zorvane-skins - makes the shop's skins, their records and their icons"};
    std::string assets;
    std::string what = "all";
    int size = 192;
    std::string sheet;
    app.add_option("--assets", assets, "The asset folder (default: the one the game finds)");
    // The limits also keep the sheet buffer in RenderIcons to a sensible size, since it grows with
    // the square of this value.
    app.add_option("--size", size, "Icon size in pixels")->check(CLI::Range(32, 1024));
    app.add_option("--sheet", sheet, "Also write every icon on one contact sheet PNG, for review");
    app.add_option("what", what, "write, icons or all")->check(CLI::IsMember({"write", "icons", "all"}));
    // This macro returns from main by itself on a bad argument or on --help, so nothing below runs
    // in those cases.
    CLI11_PARSE(app, argc, argv);

    // The default location is set up first, then --assets replaces it, and the resource root is
    // read last so that it follows the choice.
    zv::Paths::Init(argc > 0 ? argv[0] : "");
    if (!assets.empty())
        zv::Paths::SetAssetsFolder(assets);
    fs::path resources = zv::Paths::ResourceRoot();
    if (!CheckTable())
        return 1;
    bool ok = true;
    if (what == "write" || what == "all")
        ok = WriteAll(resources) && ok;
    // Icons are skipped after a failed write, as they would be drawn from missing or stale files.
    // With `icons` alone, ok is still true here and the files already on disk are used.
    if (ok && (what == "icons" || what == "all")) {
        // Dropped so that the renderer loads the files as they are now on disk, including those
        // just written.
        zv::Resources::ClearCache();
        ok = RenderIcons(resources, size, sheet) && ok;
    }
    return ok ? 0 : 1;
}
