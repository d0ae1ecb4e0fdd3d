// SPDX-License-Identifier: MIT
#include "game/play/GameManager.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/core/FileRead.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/UrlRequest.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/resources/TypeRegistry.h"
#include "game/data/PlayerRecord.h"
#include "game/data/Quarvel.h"
#include "game/data/SoundManager.h"
#include "game/data/VibrateController.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/magnets/Magnet.h"
#include "game/magnets/StageMagnets.h"
#include "game/play/Attempt.h"
#include "game/play/AttemptEvents.h"
#include "game/play/Bomb.h"
#include "game/play/Kibbo.h"
#include "game/play/OwnerLayers.h"
#include "game/play/Portal.h"
#include "game/play/Stage.h"

namespace game {

namespace {

Magnet* Get(const zv::Ref<Magnet>& m) {
    return m.Get();
}
[[maybe_unused]] Magnet* Get(Magnet* m) {
    return m;
}

// Holds a load's place in the queue for as long as its routine frame lives,
// so a load that is stopped half-way (its owner deactivated) still lets the
// next one through.
struct LoadTurn {
    zv::Ref<GameManager> owner;
    std::vector<uint64_t>* queue;
    uint64_t ticket;
    ~LoadTurn() {
        if (owner)
            std::erase(*queue, ticket);
    }
};

bool IsBeingDestroyed(const zv::GameObject& object) {
    for (const zv::Transform* t = &object.transform(); t; t = t->parent()) {
        if (t->gameObject().IsDestroying())
            return true;
    }
    return false;
}

}  // namespace

void GameManager::Awake() {
    SingletonComponent::Awake();
    zv::Ref<GameManager> self = this;
    StageMagnets::Publish(gameObject().scene(), &magnets, &magnetLength, [self] {
        if (self)
            self->GetMagnetBool();
    });
}

void GameManager::OnDestroy() {
    StageMagnets::Withdraw(gameObject().scene(), &magnets);
    SingletonComponent::OnDestroy();
}

void GameManager::Start() {
    layerNonMagnetableObject = zv::Layers::NameToLayer("NonMagnetableObject");
    layerExecutableObject = zv::Layers::NameToLayer("ExecutableObject");
}

void GameManager::Update() {
    if (updateNow) {
        updateNow = false;
        UpdateMagnet();
    }
    if (zv::Input::touchCount() > 0) {
        if (!isGameplay)
            return;
        HandleTouches();
    }
    // On level 1 the countdown never runs.
    const AttemptEvents* events = AttemptEvents::Current();
    const UserData* record = PlayerRecord::Current();
    if (isGameplay && startTimer && events && record && record->level != 1)
        events->CountdownFrame();
}

void GameManager::HandleTouches() {
    for (int i = 0; i < zv::Input::touchCount(); ++i) {
        const zv::Touch& touch = zv::Input::GetTouch(i);
        if (touch.phase != zv::TouchPhase::BEGAN)
            continue;
        zv::Camera* camera = zv::Camera::main();
        if (!camera)
            continue;
        ray = camera->ScreenPointToRay(touch.position);
        if (!zv::Physics::Raycast(ray, hit, TOUCH_DISTANCE, MAGNET_MASK))
            continue;
        zv::GameObject* target = hit.gameObject();
        ElectroMagnet* electro = target ? target->GetComponent<ElectroMagnet>() : nullptr;
        if (electro)
            SwitchElectroMagnet(*electro);
    }
}

void GameManager::SwitchElectroMagnet(ElectroMagnet& electro) {
    const AttemptEvents* events = AttemptEvents::Current();
    // After a win or a loss the countdown must stay stopped, or it could
    // run out behind the coming win screen.
    if (!events || (!events->attempt().isWin && !events->attempt().isLose))
        startTimer = true;
    SoundManager* sound = SoundManager::Instance();
    for (auto& entry : electro.m_magnets) {
        Magnet* magnet = Get(entry);
        if (!magnet)
            continue;
        if (vibration)
            vibration->Vib(50);
        if (sound)
            sound->PlaySFX(SFX::SWITCHMAGNET);
        magnet->SetMagnetActive(!magnet->isMagnetActive);
    }
    if (events)
        events->ElectromagnetSwitched();
}

void GameManager::UpdateMagnet() {
    magnets.clear();
    portal = nullptr;
    if (environment) {
        for (Magnet* m : environment->GetComponentsInChildren<Magnet>()) {
            // A skin replaced this frame is still in the tree until the frame ends.
            if (!IsBeingDestroyed(m->gameObject()))
                magnets.emplace_back(m);
        }
        portal = environment->GetComponentInChildren<Portal>();
    }
    magnetLength = static_cast<int>(magnets.size());
}

void GameManager::UpdateComponents() {
    Stage* stage = currStage.Get();
    if (!stage)
        return;
    magnets = stage->magnets;
    magnetLength = static_cast<int>(magnets.size());
    kibbos = stage->kibbos;
    bombs = stage->bombs;
    const AttemptEvents* events = AttemptEvents::Current();
    if (events) {
        events->attempt().timer = stage->timer;
        events->attempt().kibboLength = static_cast<int>(kibbos.size());
    }
    // A copy: switching a magnet re-enters GetMagnetBool, which reads `magnets`.
    std::vector<zv::Ref<Magnet>> all = magnets;
    for (auto& ref : all) {
        if (Magnet* m = ref.Get(); m && m->MagneticPole == Pole::South)
            m->SetMagnetActive(false);
    }
    GetMagnetBool();
    if (events)
        events->StageWired();
    if (isBomb) {
        for (auto& b : bombs) {
            if (b)
                b->gameObject().SetActive(false);
        }
    }
}

bool GameManager::IsAllmagnetFalse() const {
    StageMagnets* stage = StageMagnets::Of(gameObject().scene());
    return stage && stage->AnySouthOn();
}

void GameManager::GetMagnetBool() {
    bool on = IsAllmagnetFalse();
    SoundManager* sound = SoundManager::Instance();
    zv::AudioSource* hum = sound ? sound->audioSourceBGM.Get() : nullptr;
    if (!on) {
        if (hum)
            hum->Stop();
        if (portal)
            portal->ActiveInactiveCollider(true);
        return;
    }
    if (hum && hum->isPlaying())
        return;
    if (sound)
        sound->PlayBGM(BGM::MAGNETLOOP);
    if (portal)
        portal->ActiveInactiveCollider(false);
    ArmOwners();
}

void GameManager::ArmOwners() {
    auto arm = [this](RootObject* ro) {
        zv::GameObject* top = ro->rootObject.Get();
        if (!top)
            return;
        MoveOwnerToLayer(*top, layerNonMagnetableObject);
        if (Magnet* m = FirstMagnetOf(*top))
            m->SetMagnetActive(true);
    };
    for (auto& ref : kibbos) {
        Kibbo* k = ref.Get();
        if (!k)
            return;
        if (!k->ro) {
            // An undressed character never had a marker; one whose marker
            // has gone ends the pass.
            if (k->dressed())
                return;
            continue;
        }
        if (k->ro->isFinish)
            continue;
        arm(k->ro.Get());
    }
    for (auto& ref : bombs) {
        Bomb* b = ref.Get();
        if (!b || !b->ro)
            return;
        if (b->ro->isFinish)
            continue;
        arm(b->ro.Get());
    }
}

int GameManager::StageFileNumber(int level) {
    if (level <= MAX_STAGE)
        return level;
    if (level == currLevel)
        return currLevels;
    currLevel = level;
    // Stage 1 (the tutorial) and stage 30 are never drawn.
    currLevels = zv::Random::Range(2, MAX_STAGE);
    return currLevels;
}

void GameManager::LoadStage(int level) {
    StartRoutine(_LoadStage(level));
}

zv::Routine GameManager::_LoadStage(int lv, std::shared_ptr<bool> loaded) {
    uint64_t ticket = nextTicket_++;
    loadQueue_.push_back(ticket);
    LoadTurn turn{this, &loadQueue_, ticket};
    if (loadQueue_.front() != ticket) {
        zv::Ref<GameManager> self = this;
        // Awaiters and child routines are named locals throughout: this
        // compiler destroys a co_await operand's temporaries twice.
        zv::WaitUntil myTurn{[self, ticket] { return !self || self->loadQueue_.front() == ticket; }};
        co_await myTurn;
        if (!self)
            co_return;
    }
    zv::Routine body = LoadBody(lv, loaded);
    co_await body;
}

zv::Routine GameManager::LoadBody(int lv, std::shared_ptr<bool> loaded) {
    if (Attempt* attempt = AttemptEvents::InPlay())
        attempt->DropCoins();
    if (SoundManager* sound = SoundManager::Instance())
        sound->MuteTimer();
    int file = StageFileNumber(lv);
    Quarvel::Log("LoadStage:  " + std::to_string(file));

    if (environment) {
        zv::Destroy(environment.Get());
        co_await zv::WaitForFixedUpdate{};
        co_await zv::WaitForFixedUpdate{};
    }
    zv::GameObject* root = gameObject().scene().CreateGameObject("Environment");
    environment = root;
    zv::Ref<zv::GameObject> rootRef = root;

    std::string text;
    if (!stageFile.empty()) {
        // The designer's own file, named on the command line: read as it is
        // now, every load, so an edit shows at the next one.
        // Opened without blocking, read only when a regular file within
        // the stage bound: a pipe or a device in its place is refused.
        std::string error;
        if (zv::ReadWholeFile(stageFile, zv::MAX_STAGE_FILE_BYTES, text, error) != zv::FileReadResult::READ) {
            Quarvel::LogError("Error while retrieving stage data");
            Quarvel::LogError("Stage file " + stageFile + " " + (error.empty() ? "does not exist" : error));
            co_return;
        }
    } else {
        auto request =
            zv::UrlRequest::Get(zv::UrlRequest::DataUrl("Map/default/" + std::to_string(file) + ".txt"));
        zv::WaitUntilDone arrived{request};
        co_await arrived;
        if (!request->error().empty()) {
            Quarvel::LogError("Error while retrieving stage data");
            Quarvel::LogError("Stage file " + std::to_string(file) + ": " + request->error());
            co_return;
        }
        text = request->text();
    }
    if (!rootRef)
        co_return;

    std::string error;
    std::shared_ptr<E_Environment> env = E_Environment::FromJson(text, error);
    if (!env) {
        Quarvel::LogError("Stage file " + std::to_string(file) + ": " + error + "; the load stops here");
        co_return;
    }
    e_environment = env;
    if (!env->ParseDictionary(error)) {
        Quarvel::LogError("Stage file " + std::to_string(file) + ": template dictionary " + error +
                          "; the load stops before any object");
        co_return;
    }
    // The stage's templates are read and parsed off the main thread first
    // (most are already parsed after the first stage), up to the first
    // record that cannot be made; the objects are then made in one frame, so
    // no physics step sees half a stage.
    std::map<std::string, std::shared_ptr<zv::ResourceRequest>> requests;
    std::vector<std::shared_ptr<zv::ResourceRequest>> inOrder;
    for (const E_Object& record : env->objs) {
        std::optional<std::string> path = env->PathFor(record.k);
        if (!path || !zv::Resources::IsValidPath(*path))
            break;
        if (!requests.count(*path))
            inOrder.push_back(requests[*path] = zv::Resources::LoadAsync(*path));
    }
    for (const auto& request : inOrder) {
        zv::WaitUntilDone parsed{request};
        co_await parsed;
    }
    if (!rootRef)
        co_return;
    for (size_t i = 0; i < env->objs.size(); ++i) {
        const E_Object& record = env->objs[i];
        std::optional<std::string> path = env->PathFor(record.k);
        std::string where = "Stage file " + std::to_string(file) + ", object " + std::to_string(i + 1) + ": ";
        if (!path) {
            Quarvel::LogError(where + "key " + std::to_string(record.k) +
                              " is not in the template dictionary");
            co_return;
        }
        if (!zv::Resources::IsValidPath(*path)) {
            Quarvel::LogError(where + "template path \"" + *path + "\" leaves the resource root; refused");
            co_return;
        }
        auto request = requests.find(*path);
        std::shared_ptr<zv::Template> prefab =
            request != requests.end() ? std::dynamic_pointer_cast<zv::Template>(request->second->asset)
                                      : zv::Resources::LoadTemplate(*path);
        if (!prefab) {
            Quarvel::LogError(where + "no template at \"" + *path + "\"");
            co_return;
        }
        zv::GameObject* made = zv::Instantiate(*prefab, nullptr, false);
        if (!made)
            co_return;
        zv::Transform& t = made->transform();
        t.SetParent(&root->transform(), true);
        t.SetLocalPosition(record.p / 1000.0f);
        t.SetRotation(zv::EulerToQuat(record.r / 1000.0f));
        t.SetLocalScale(record.s / 1000.0f);
    }

    co_await zv::WaitForFixedUpdate{};
    if (!rootRef)
        co_return;
    Stage* stage = root->GetComponentInChildren<Stage>();
    if (!stage) {
        Quarvel::LogError("Stage file " + std::to_string(file) + ": no Stage component; the load stops here");
        co_return;
    }
    currStage = stage;
    updateNow = true;
    stage->updateNow = true;

    // A frame may hold two physics steps, and the wiring happens in a frame
    // update: keep waiting steps until it has run. A stage that is switched
    // off (in its template or meanwhile) never wires itself, so the wait
    // ends there, or after a bound, and the loads queued behind go on.
    zv::Ref<Stage> wired = stage;
    int waited = 0;
    do {
        co_await zv::WaitForFixedUpdate{};
        ++waited;
        if (wired && wired->updateNow && !wired->isActiveAndEnabled()) {
            Quarvel::LogError("Stage file " + std::to_string(file) + ": the Stage on \"" +
                              wired->gameObject().name + "\" is not active and enabled; it is not wired");
            break;
        }
        if (wired && wired->updateNow && waited >= MAX_WIRING_STEPS) {
            Quarvel::LogError("Stage file " + std::to_string(file) + ": the Stage was not wired after " +
                              std::to_string(waited) + " physics steps; the load ends without it");
            break;
        }
    } while (wired && wired->updateNow);
    isBomb = false;
    MAGNET_MASK = zv::Layers::GetMask({"Magnet"});
    if (Attempt* attempt = AttemptEvents::InPlay())
        attempt->kibboWinCounter = 0;
    if (loaded)
        *loaded = true;
}

ZV_REGISTER_TYPE(GameManager) {
    type.Field("isGameplay", &GameManager::isGameplay)
        .Field("vibration", &GameManager::vibration)
        .Operation("LoadStage", &GameManager::LoadStage)
        .Operation("UpdateMagnet", &GameManager::UpdateMagnet);
}

}  // namespace game
