// SPDX-License-Identifier: MIT
#include "game/screens/PlayKeys.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusTarget.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFocus.h"
#include "engine/ui/UIInputSystem.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/play/GameManager.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UIManager.h"
#include "game/screens/UITutorial.h"

namespace game {

namespace {

// Lets a keyboard or pad player work the electromagnets and the shutdown button, and labels them
// with key hints. Each frame Update keeps the focus targets current, sorts the visible magnets
// when keys need them, acts on presses and then refreshes the hints. Presses and hints share that
// one sorted list, so the number on a magnet is the key that switches it. ScreenRectOf supplies
// the screen area for the sorting, the focus ring and the hint positions.
constexpr zv::Key NUMBER[PlayKeys::NUMBER_KEYS] = {
    zv::Key::DIGIT_1, zv::Key::DIGIT_2, zv::Key::DIGIT_3, zv::Key::DIGIT_4, zv::Key::DIGIT_5,
    zv::Key::DIGIT_6, zv::Key::DIGIT_7, zv::Key::DIGIT_8, zv::Key::DIGIT_9,
};

const glm::vec4 HINT_BACK{0.16f, 0.17f, 0.35f, 0.86f};
const glm::vec4 HINT_TEXT{1.0f, 0.98f, 0.94f, 1.0f};

// Both managers must agree: the attempt is running and the gameplay screen is the current one.
bool Playing() {
    GameManager* gm = GameManager::Instance();
    UIManager* ui = UIManager::Instance();
    return gm && ui && gm->isGameplay && ui->currState == UISTATE::GAMEPLAY;
}

}  // namespace

// An empty rectangle means the magnet cannot be pointed at, and ScreenOrder drops it on that sign.
zv::Rect PlayKeys::ScreenRectOf(const ElectroMagnet& electro) {
    zv::Camera* camera = zv::Camera::main();
    if (!camera)
        return {};
    const auto* box = electro.gameObject().GetComponent<zv::BoxCollider>();
    // Without a collider, a unit cube centred 0.75 above the magnet's origin stands in for its
    // bounds.
    glm::vec3 centre = box ? box->center : glm::vec3(0.0f, 0.75f, 0.0f);
    glm::vec3 half = box ? box->size * 0.5f : glm::vec3(0.5f);
    // Starts inside out, so the first projected corner replaces both limits.
    zv::Rect rect{glm::vec2(1e30f), glm::vec2(-1e30f)};
    // The three bits of the index choose the sign on each axis: corner 5 is binary 101, giving +x,
    // -y, +z.
    for (int corner = 0; corner < 8; ++corner) {
        glm::vec3 local = centre + half * glm::vec3(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f,
                                                    corner & 4 ? 1.0f : -1.0f);
        glm::vec3 screen = camera->WorldToScreenPoint(electro.transform().TransformPoint(local));
        // A point behind the camera projects to a meaningless place, so one such corner rejects
        // the whole magnet.
        if (screen.z <= 0.0f)
            return {};
        rect.min = glm::min(rect.min, glm::vec2(screen));
        rect.max = glm::max(rect.max, glm::vec2(screen));
    }
    // A square round the touch target's centre: the focus ring goes round it
    // as a circle, like the round buttons.
    glm::vec2 middle = rect.center();
    // The longer side wins: an 80 by 120 pixel area becomes 120 by 120 round the same centre.
    float side = std::max(rect.width(), rect.height());
    rect = {middle - glm::vec2(0.5f * side), middle + glm::vec2(0.5f * side)};
    // Partly visible is enough; the square must lie wholly past a screen edge to be dropped.
    bool onScreen = rect.max.x > 0.0f && rect.max.y > 0.0f &&
                    rect.min.x < static_cast<float>(zv::Screen::width) &&
                    rect.min.y < static_cast<float>(zv::Screen::height);
    return onScreen ? rect : zv::Rect{};
}

std::vector<ElectroMagnet*> PlayKeys::ScreenOrder() const {
    std::vector<ElectroMagnet*> out;
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->environment)
        return out;
    // `found` and `rects` grow together, because the sorted indexes from the rectangles are used
    // to pick the magnets.
    std::vector<ElectroMagnet*> found;
    std::vector<zv::Rect> rects;
    for (ElectroMagnet* electro : gm->environment->GetComponentsInChildren<ElectroMagnet>()) {
        zv::Rect rect = ScreenRectOf(*electro);
        if (rect.width() <= 0.0f || rect.height() <= 0.0f)
            continue;
        found.push_back(electro);
        rects.push_back(rect);
    }
    for (size_t i : zv::LayoutOrder(rects))
        out.push_back(found[i]);
    return out;
}

void PlayKeys::MakeFocusTargets() {
    GameManager* gm = GameManager::Instance();
    UIManager* ui = UIManager::Instance();
    if (!gm || !gm->environment || !ui || !ui->UIGameplay)
        return;
    // A stage's objects arrive as children of its environment: the walk
    // over them is needed again only when those change.
    int children = gm->environment->transform().childCount();
    // The environment and its child count together identify the walk already done, so an unchanged
    // stage costs two comparisons per frame.
    if (focusFor_.Get() == gm->environment.Get() && focusChildren_ == children)
        return;
    focusFor_ = gm->environment.Get();
    focusChildren_ = children;
    for (ElectroMagnet* electro : gm->environment->GetComponentsInChildren<ElectroMagnet>()) {
        // A repeated walk meets magnets that already have a target; skipping them keeps it at one
        // each.
        if (electro->gameObject().GetComponent<zv::FocusTarget>())
            continue;
        auto* target = electro->gameObject().AddComponent<zv::FocusTarget>();
        // The callbacks hold this reference instead of the raw pointer, so a magnet destroyed
        // later gives an empty rectangle and ignores the press.
        zv::Ref<ElectroMagnet> ref = electro;
        target->scope = ui->UIGameplay;
        target->priority = MAGNET_FOCUS;
        target->screenRect = [ref] { return ref ? ScreenRectOf(*ref) : zv::Rect{}; };
        // Evaluated when asked, so focus follows pauses and blocked input without the target being
        // rebuilt.
        target->available = [] {
            UIManager* manager = UIManager::Instance();
            return Playing() && manager && !manager->IsInputBlocked();
        };
        target->onPress = [ref] {
            GameManager* manager = GameManager::Instance();
            if (ref && manager && Playing())
                manager->SwitchElectroMagnet(*ref);
        };
    }
}

// Finds what a tap at the button's centre would hit and clicks when that is the button itself, so
// a panel covering it stops the key as well.
void PlayKeys::PressShutdown() {
    UIManager* ui = UIManager::Instance();
    zv::Button* button = ui && ui->uiGameplay ? ui->uiGameplay->shutdown.Get() : nullptr;
    if (!button || !button->IsInteractable())
        return;
    auto* rt = button->gameObject().GetComponent<zv::RectTransform>();
    // Only when a tap there would reach it.
    if (!rt ||
        gameObject().scene().GetSystem<zv::UIInputSystem>().ButtonAt(rt->GetWorldRect().center()) != button)
        return;
    button->Click();
}

void PlayKeys::Update() {
    // Comes first so that magnets which have just arrived can take focus in this frame.
    MakeFocusTargets();
    // The tutorial asks for a press of its own button before anything else.
    if (UIManager* ui = UIManager::Instance(); ui && ui->uiTutorial && ui->uiTutorial->nextStep)
        ui->uiTutorial->nextStep->focusPriority = TUTORIAL_FOCUS;
    bool playing = Playing();
    std::vector<ElectroMagnet*> order;
    bool keyboard = zv::Input::lastDevice() == zv::InputDevice::KEYBOARD;
    // The order is wanted for the hints and a number key's press; sorting
    // the electromagnets on screen every frame of touch play would be waste.
    bool numberDown = false;
    for (zv::Key key : NUMBER)
        numberDown = numberDown || zv::Input::GetKeyDown(key);
    // A number key counts even when the last device was not the keyboard, so the first press after
    // touch play still finds its magnet.
    if (playing && (keyboard || numberDown))
        order = ScreenOrder();
    if (playing) {
        // Playing() has already shown that both managers exist, so neither is tested again in this
        // block.
        GameManager* gm = GameManager::Instance();
        for (size_t i = 0; i < order.size() && i < NUMBER_KEYS; ++i) {
            // Index 0 holds the 1 key, so pressing 3 switches order[2], the magnet hinted "3".
            // Magnets past the ninth have no key.
            if (zv::Input::GetKeyDown(NUMBER[i]))
                gm->SwitchElectroMagnet(*order[i]);
        }
        const UIManager* ui = UIManager::Instance();
        if ((zv::Input::GetKeyDown(SHUTDOWN_KEY) || zv::Input::GetPadDown(SHUTDOWN_PAD)) &&
            !ui->IsInputBlocked())
            PressShutdown();
    }
    // Once the attempt is decided the screen is on its way out: no hints.
    UIManager* ui = UIManager::Instance();
    bool open = ui && !ui->isWin && !ui->isLose && !ui->IsInputBlocked();
    // Called even when nothing should show, because this call is also what hides hints left from
    // earlier frames.
    ShowHints(order, keyboard && playing && open);
}

// Hints are made on first need and then reused by index. An entry whose object has been destroyed
// reads as null and is built again in the same slot.
zv::GameObject* PlayKeys::Hint(size_t index) {
    while (hints_.size() <= index)
        hints_.emplace_back();
    if (zv::GameObject* made = hints_[index].Get())
        return made;
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->UIGameplay)
        return nullptr;
    zv::GameObject* hint = gameObject().scene().CreateGameObject("KeyHint", &ui->UIGameplay->transform());
    auto* rt = hint->AddComponent<zv::RectTransform>();
    // Anchored to the parent's lower-left corner, the point Place measures from.
    rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
    rt->sizeDelta = {HINT_SIZE, HINT_SIZE};
    auto* back = hint->AddComponent<zv::Image>();
    back->sprite = zv::Resources::Load<zv::Sprite>("Sprites/UI/Disc");
    back->color = HINT_BACK;
    // The hint overlaps the button it labels; as a raycast target it could take the tap, and
    // PressShutdown's own check would then fail.
    back->raycastTarget = false;
    zv::GameObject* label = gameObject().scene().CreateGameObject("Key", &hint->transform());
    auto* labelRect = label->AddComponent<zv::RectTransform>();
    labelRect->sizeDelta = {HINT_SIZE, HINT_SIZE};
    auto* text = label->AddComponent<zv::Text>();
    text->font = "bold";
    text->fontSize = 34.0f;
    text->color = HINT_TEXT;
    hints_[index] = hint;
    return hint;
}

void PlayKeys::Place(zv::GameObject& hint, glm::vec2 pixel) {
    auto* rt = hint.GetComponent<zv::RectTransform>();
    auto* parent = hint.transform().parent()
                       ? hint.transform().parent()->gameObject().GetComponent<zv::RectTransform>()
                       : nullptr;
    zv::Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!rt || !parent || !canvas)
        return;
    float s = canvas->scaleFactor();
    // Screen pixels become canvas units: with the parent starting at 100 and a scale of 2, pixel
    // 500 lands at (500 - 100) / 2 = 200.
    rt->anchoredPosition = (pixel - parent->GetWorldRect().min) / s;
    rt->Sync();
}

int PlayKeys::visibleHints() const {
    int shown = 0;
    // Tests the reference first, since a destroyed hint keeps its slot in the list.
    for (const auto& hint : hints_)
        shown += hint && hint->activeSelf() ? 1 : 0;
    return shown;
}

void PlayKeys::ShowHints(const std::vector<ElectroMagnet*>& order, bool show) {
    UIManager* ui = UIManager::Instance();
    zv::Button* shutdown = ui && ui->uiGameplay ? ui->uiGameplay->shutdown.Get() : nullptr;
    // Counts the hints handed out this frame; it is both the next free slot and the start of the
    // range to hide.
    size_t used = 0;
    if (show) {
        float s = 1.0f;
        if (auto* canvas = ui->UIGameplay->GetComponentInParent<zv::Canvas>())
            s = canvas->scaleFactor();
        // Half the hint's size in pixels, since the rectangles here are in pixels while HINT_SIZE
        // is in canvas units.
        float offset = 0.5f * HINT_SIZE * s;
        for (size_t i = 0; i < order.size() && i < NUMBER_KEYS; ++i) {
            zv::GameObject* hint = Hint(used);
            if (!hint)
                break;
            // By the top-right of the magnet, clear of the focus ring round it.
            zv::Rect rect = ScreenRectOf(*order[i]);
            float clear = (zv::UIFocus::RING_GAP + 6.0f) * s + offset * 0.7f;
            Place(*hint, {rect.max.x + clear * 0.7f, rect.max.y - offset * 0.2f});
            if (auto* text = hint->GetComponentInChildren<zv::Text>())
                text->text = std::to_string(i + 1);
            hint->SetActive(true);
            ++used;
        }
        auto* rt = shutdown ? shutdown->gameObject().GetComponent<zv::RectTransform>() : nullptr;
        // A shutdown button that is not showing gets no hint, and its slot falls to the hiding
        // loop.
        if (rt && shutdown->gameObject().activeInHierarchy()) {
            if (zv::GameObject* hint = Hint(used)) {
                zv::Rect rect = rt->GetWorldRect();
                // Sits at the lower-right corner, drawn slightly inwards so that it overlaps the
                // button.
                Place(*hint, {rect.max.x - offset * 0.3f, rect.min.y + offset * 0.3f});
                if (auto* text = hint->GetComponentInChildren<zv::Text>())
                    text->text = "S";
                hint->SetActive(true);
                ++used;
            }
        }
    }
    // With five hints made and three used, slots 3 and 4 are switched off; when `show` is false
    // nothing is used and all of them go.
    for (size_t i = used; i < hints_.size(); ++i) {
        if (zv::GameObject* hint = hints_[i].Get())
            hint->SetActive(false);
    }
}

ZV_REGISTER_TYPE(PlayKeys) {}

}  // namespace game
