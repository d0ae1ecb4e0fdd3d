// SPDX-License-Identifier: MIT
// Text per UI frame: laying out a screen's worth of labels whose lines are
// already shaped (the usual frame), and shaping lines never seen before (a
// timer's new text, a screen opened for the first time).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"

namespace {

const std::vector<std::vector<std::string>> LABELS = {
    {"LEVEL GESCHAFFT"},
    {"Super gemacht!"},
    {"Restzeit: 41s"},
    {"25%"},
    {"Verdiente Münzen"},
    {"Hol dir ", "60 Münzen"},
    {"30 Münzen abholen"},
    {"Level 3"},
    {"50"},
    {"45s"},
    {"Spiel verlassen?", "Dein Fortschritt ist gespeichert."},
    {"ÜBERRASCHUNGSBOX"},
};

void BM_LayOutShapedLabels(benchmark::State& state) {
    auto font = zv::Font::Get("bold");
    zv::Rect box{{-300, -60}, {300, 60}};
    size_t quads = 0;
    for (auto _ : state) {
        quads = 0;
        for (const auto& lines : LABELS)
            quads += zv::LayOutText(*font, lines, 48.0f, 1.0f, box, 0.5f, 0.5f).quads.size();
        benchmark::DoNotOptimize(quads);
    }
    state.counters["labels"] = static_cast<double>(LABELS.size());
    state.counters["glyphs"] = static_cast<double>(quads);
}
BENCHMARK(BM_LayOutShapedLabels);

void BM_ShapeNewLine(benchmark::State& state) {
    auto font = zv::Font::Get("");
    long n = 0;
    for (auto _ : state) {
        // A new string each time, as a running timer makes them.
        benchmark::DoNotOptimize(font->Shape("Restzeit: " + std::to_string(n++) + "s").width);
    }
}
BENCHMARK(BM_ShapeNewLine);

}  // namespace
