// SPDX-License-Identifier: MIT
// Where one frame's time went, for finding the slow ones: the frame's
// phases (timed by the engine and the front end) and the costly work met
// inside them (files loaded on the main thread, shaders built, pictures and
// meshes sent to the GPU, objects made from templates, draws with a new
// pipeline state and the warm-up that makes them ahead). Off unless a front
// end turns it on (--frame-stats); then each frame starts with Begin() and
// its figures are read with Line() once it has ended. Main thread only.
#pragma once

#include <chrono>
#include <string>

namespace zv {

class FrameProfile {
public:
    enum Phase { WAIT, EVENTS, POSTED, FIXED, UPDATE, AFTER_UPDATE, DRAW, END_OF_FRAME, SWAP, PHASE_COUNT };
    // FIRST_DRAW: a draw with a pipeline state not drawn with before, for which
    // the software renderer builds code; WARM_UP: such draws made ahead, out
    // of sight (Renderer::WarmUp).
    enum Work { LOAD, SHADER, TEXTURE_UPLOAD, MESH_UPLOAD, INSTANTIATE, FIRST_DRAW, WARM_UP, WORK_COUNT };

    static bool On() { return on_; }
    static void SetOn(bool on) { on_ = on; }
    // WAIT: a headless frame waiting for the worker's loads (and videos'
    // first pictures) before it runs.
    // Forgets the last frame's figures.
    static void Begin();
    static void AddPhase(Phase phase, double ms) { phases_[phase] += ms; }
    static void AddWork(Work work, double ms) {
        work_[work] += ms;
        ++counts_[work];
    }
    static double PhaseMs(Phase phase) { return phases_[phase]; }
    static double WorkMs(Work work) { return work_[work]; }
    static int WorkCount(Work work) { return counts_[work]; }
    // "events 0.1, posted 0.0, fixed 1.2, ...; load 4 (30.5 ms), shader 1 (8.0 ms)": the
    // phases, then the work met (only kinds that happened).
    static std::string Line();

    // Times a scope into a phase or a kind of work; costs nothing when off.
    // Nested work scopes of one kind count once (the outermost).
    class Timer {
    public:
        explicit Timer(Phase phase) : phase_(phase), work_(WORK_COUNT), running_(on_) { Start(); }
        explicit Timer(Work work) : phase_(PHASE_COUNT), work_(work), running_(on_ && depth_[work]++ == 0) {
            if (on_ && !running_)
                nested_ = true;
            Start();
        }
        ~Timer() { Stop(); }
        // Ends the timing before the scope does.
        void Stop();
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;

    private:
        void Start() {
            if (running_)
                began_ = std::chrono::steady_clock::now();
        }
        Phase phase_;
        Work work_;
        bool running_;
        bool nested_ = false;
        std::chrono::steady_clock::time_point began_;
    };

private:
    static inline bool on_ = false;
    static inline double phases_[PHASE_COUNT] = {};
    static inline double work_[WORK_COUNT] = {};
    static inline int counts_[WORK_COUNT] = {};
    static inline int depth_[WORK_COUNT] = {};
};

}  // namespace zv
