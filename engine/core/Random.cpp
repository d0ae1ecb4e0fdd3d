// SPDX-License-Identifier: MIT
#include "engine/core/Random.h"

#include <mutex>
#include <random>

namespace zv {

namespace {
// Serves the game's draws from one process-wide engine, seeded from the system's random device on
// first use and guarded by this mutex.
std::mutex randomMutex;
std::mt19937_64& Engine() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}
}  // namespace

void Random::Seed(uint64_t seed) {
    std::lock_guard lock(randomMutex);
    Engine().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range gives the minimum and uses up no draw.
    if (maxExclusive <= minInclusive)
        return minInclusive;
    std::lock_guard lock(randomMutex);
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(Engine());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive)
        return minInclusive;
    std::lock_guard lock(randomMutex);
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    return minInclusive + static_cast<float>(dist(Engine())) * (maxInclusive - minInclusive);
}

// Takes no lock itself: Range locks the mutex, which is not recursive.
float Random::Value() {
    return Range(0.0f, 1.0f);
}

}  // namespace zv
