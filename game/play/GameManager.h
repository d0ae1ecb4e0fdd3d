// SPDX-License-Identifier: MIT
// The one game manager of the process. It owns the current stage (the root
// "Environment" made by the loader), turns touches on electromagnets into
// magnet toggles, keeps the stage's lists of magnets, characters and bombs
// (the force solver walks `magnets`), switches the magnet hum, the portal and
// the characters' own magnets when the electromagnets go from all-off to
// some-on and back, and drives the gameplay screen's countdown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ray.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingletonComponent.h"
#include "engine/physics/Physics.h"
#include "game/play/E_Environment.h"

namespace game {

class Magnet;
class ElectroMagnet;
class Kibbo;
class Bomb;
class Portal;
class Stage;
class VibrateController;
class AdsManager;

class GameManager : public zv::SingletonComponent<GameManager> {
public:
    bool isGameplay = false;
    zv::Ray ray;
    zv::RaycastHit hit;
    std::vector<zv::Ref<Magnet>> magnets;
    std::vector<zv::Ref<Kibbo>> kibbos;
    std::vector<zv::Ref<Bomb>> bombs;
    zv::Ref<Portal> portal;
    int magnetLength = 0;
    zv::Ref<Stage> currStage;
    // Layer mask of touch raycasts; 0 until the first stage load sets it.
    uint32_t MAGNET_MASK = 0;
    static constexpr int MAX_STAGE = 30;
    zv::Ref<VibrateController> vibration;
    bool updateNow = false;
    bool startTimer = false;
    bool isBomb = false;
    zv::Ref<AdsManager> adsManager;
    zv::Ref<zv::GameObject> environment;
    int currLevel = 0;
    int currLevels = 0;
    std::shared_ptr<E_Environment> e_environment;
    // When set, every load reads this stage file (any path) instead of the
    // level's own: the designer's loop (--stage-file).
    std::string stageFile;
    int layerNonMagnetableObject = -1;
    int layerExecutableObject = -1;

    // Physics steps the loader waits for a new stage to wire itself (one
    // is normal, two when a frame holds two steps) before it gives up.
    static constexpr int MAX_WIRING_STEPS = 30;

    // Farthest a touch ray looks for an electromagnet, scene units.
    static constexpr float TOUCH_DISTANCE = 100.0f;

    // Publishes the stage's magnet list and the answer to a switch for the
    // magnet layer (StageMagnets); OnDestroy withdraws them.
    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;

    // What a touch on an electromagnet does (and a key or pad press on it):
    // flips each of its magnets and starts the countdown.
    void SwitchElectroMagnet(ElectroMagnet& electro);

    void UpdateMagnet();
    void UpdateComponents();
    // The game's fixed names for two things that mislead: GetMagnetBool is
    // no getter but the answer to "a magnet was switched" (hum, portal,
    // arming the characters); IsAllmagnetFalse is true when some
    // south-pole magnet of `magnets` is on (StageMagnets::AnySouthOn).
    void GetMagnetBool();
    bool IsAllmagnetFalse() const;

    // Starts _LoadStage(level) as a routine of the game manager; returns at once.
    void LoadStage(int level);
    // The loading routine; a caller that must know when the stage is ready
    // runs it itself and waits for it. Loads run one at a time: a second one
    // waits for the running one to end before it starts. `loaded`, when
    // given, is set once the stage is wired and ready to play.
    zv::Routine _LoadStage(int lv, std::shared_ptr<bool> loaded = nullptr);
    // The stage file that level `level` plays, by the reuse rule for levels
    // above MAX_STAGE (updates currLevel/currLevels as the rule says).
    int StageFileNumber(int level);
    // True while a _LoadStage is between its start and its end.
    bool isLoading() const { return !loadQueue_.empty(); }

private:
    void HandleTouches();
    void ArmOwners();
    zv::Routine LoadBody(int lv, std::shared_ptr<bool> loaded);

    // Loads started and not yet ended, oldest first; only the front one runs.
    std::vector<uint64_t> loadQueue_;
    uint64_t nextTicket_ = 1;
};

}  // namespace game
