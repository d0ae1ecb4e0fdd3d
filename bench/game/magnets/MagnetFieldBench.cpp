// SPDX-License-Identifier: MIT
// Cost of one solver step over n magnets, against a tight loop doing the
// same arithmetic on plain arrays. Half the magnets are electromagnet
// sources (South, 24), half are characters that receive (North, 4.5, with a
// body), each under its own owner, spread over a course.
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/app/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/magnets/Magnet.h"
#include "game/magnets/MagnetField.h"

namespace {

using game::Magnet;
using game::MagnetField;
using game::Pole;

// Compares the magnet solver on a real scene with the bare arithmetic on arrays. Both take
// positions from the same grid, ten to a row and 2 units apart, so index 23 lands at (6, 0.5, 4),
// and both make even indices sources and odd ones receivers. Course builds its scene and runs one
// frame before Solve is timed, and the array version likewise fills its inputs ahead of its loop.
// Both count items by the same formula, so their rates can be set side by side.
glm::vec3 Place(int i) {
    return {static_cast<float>(i % 10) * 2.0f, 0.5f, static_cast<float>(i / 10) * 2.0f};
}

struct Course {
    explicit Course(int n) {
        field = engine.scene().CreateGameObject("MagnetField")->AddComponent<MagnetField>();
        for (int i = 0; i < n; ++i) {
            bool source = i % 2 == 0;
            zv::GameObject* owner = engine.scene().CreateGameObject(source ? "Electro" : "Character");
            owner->transform().SetPosition(Place(i));
            zv::Rigidbody* body = nullptr;
            if (!source) {
                body = owner->AddComponent<zv::Rigidbody>();
                body->useGravity = false;
                owner->AddComponent<zv::SphereCollider>()->radius = 0.3f;
            }
            zv::GameObject* holder = engine.scene().CreateGameObject("Magnet", &owner->transform());
            holder->tag = source ? "Untagged" : "MagnetableObject";
            auto* magnet = holder->AddComponent<Magnet>();
            magnet->MagnetForce = source ? 24.0f : 4.5f;
            magnet->MagneticPole = source ? Pole::South : Pole::North;
            magnet->RigidBody = body;
            list.emplace_back(magnet);
        }
        engine.Frame();
    }
    // Declared before list, so it is destroyed after it and the references go while the engine
    // still exists.
    zv::Engine engine;
    MagnetField* field = nullptr;
    std::vector<zv::Ref<Magnet>> list;
};

void BM_SolverStep(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    Course course(n);
    for (auto _ : state)
        course.field->Solve(course.list, n);
    state.SetItemsProcessed(state.iterations() * n * (n - 1));
}
BENCHMARK(BM_SolverStep)->Arg(10)->Arg(50)->Arg(200);

// The same law on arrays prepared once: no scene, no references, no bodies.
void BM_PlainArrays(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<glm::vec3> position(n);
    std::vector<double> strength(n);
    std::vector<int> pole(n), parent(n);
    // char rather than bool, as std::vector<bool> packs its elements into bits and each read would
    // need masking.
    std::vector<char> source(n), receiver(n);
    for (int i = 0; i < n; ++i) {
        bool s = i % 2 == 0;
        position[i] = Place(i);
        strength[i] = s ? 24.0 : 4.5;
        pole[i] = s ? 1 : 0;
        parent[i] = i;
        source[i] = s;
        receiver[i] = !s;
    }
    std::vector<glm::vec3> out(n);
    const double permeability = 0.05, maxForce = 10000.0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            if (!receiver[i])
                continue;
            glm::dvec3 total(0.0);
            int count = 0;
            for (int j = 0; j < n; ++j) {
                if (j == i || !source[j] || parent[j] == parent[i])
                    continue;
                glm::dvec3 d(position[j] - position[i]);
                // There is no falloff with distance: 0.05 * 4.5 * 24 = 5.4 over the constant, and
                // the product 108 is applied again when the pull is added to total.
                double k = permeability * strength[i] * strength[j] / MagnetField::GILBERT_CONSTANT;
                if (pole[i] == pole[j])
                    k = -k;
                double length = glm::length(d);
                // Magnets almost on top of each other give no usable direction, so they add zero,
                // yet still raise count.
                glm::dvec3 g = length > MagnetField::MIN_DISTANCE ? k * (d / length) : glm::dvec3(0.0);
                ++count;
                // The division is inside the loop, so the order of j matters: three pulls a, b, c
                // end as a/6 + b/6 + c/3.
                total = (total + g * (strength[i] * strength[j])) / static_cast<double>(count);
            }
            double length = glm::length(total);
            if (length > maxForce)
                total = total / length * maxForce;
            out[i] = glm::vec3(total);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Counts ordered pairs, skipped ones included: n = 10 gives 90, of which 5 * 5 = 25 reach the
    // arithmetic.
    state.SetItemsProcessed(state.iterations() * n * (n - 1));
}
BENCHMARK(BM_PlainArrays)->Arg(10)->Arg(50)->Arg(200);

}  // namespace
