// SPDX-License-Identifier: GPL-3.0-or-later
// How the kit's hot paths compare with plain memory moves of the same size, measured in one
// run: a game frame's composition, the chunk reader, loading both asset files, and the memory
// the catalogue holds.
//
//   build/bench/kit_bench            (run from anywhere; reads the built asset files)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "game/catalogue.h"
#include "game/game.h"
#include "game/scene.h"
#include "gfx/draw.h"
#include "gfx/text.h"
#include "platform/headless/headless.h"

namespace {

std::vector<uint8_t> source(64000, 7), target(64000);

void load_once() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    if (chdir(KTOTAM_DATA_DIR) != 0) std::abort();
    load_title_assets();
    load_game_assets();
    gfx_open(1);
    gfx_set_font(builtinFont, 0);
}

template <class F> double seconds(int n, F f) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The baseline: one 64000-byte copy, as the VGA's block move was.
void copy_screen_bytes() {
    std::memcpy(target.data(), source.data(), 64000);
    benchmark::DoNotOptimize(target.data());
}

// What a game frame draws: backdrop, icons, runner, visitor, character, balloon, foreground,
// and the copy to the display.
void compose_frame() {
    gfx_restore(gameBackdrop);
    draw_score_row(scoreIcon, 20);
    gfx_draw(200, RUNNER_Y, runnerFrames[1], GFX_MIRROR);
    gfx_draw(DOOR_X, VISITOR_Y, visitorWaitFrames[2], 0);
    gfx_put_char('a', WAITING_SIGN_X, WAITING_SIGN_Y, 0);
    gfx_draw(ANSWER_BALLOON_X, ANSWER_BALLOON_Y, answerBalloon, 0);
    gfx_draw(QUESTION_BALLOON_X, QUESTION_BALLOON_Y, questionBalloon, 0);
    gfx_print(cp866("Кто там?"), QUESTION_X, QUESTION_Y, 0);
    gfx_draw(FOREGROUND_X, FOREGROUND_Y, foregroundRight, 0);
    gfx_present();
}

void BM_GameFrame(benchmark::State& state) {
    load_once();
    double frame = 0, base = 0;
    for (auto _ : state) {
        frame += seconds(100, compose_frame);
        base += seconds(100, copy_screen_bytes);
    }
    state.counters["frame_per_64k_copy"] = frame / base;
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond);

void BM_ChunkReader(benchmark::State& state) {
    load_once();
    double read = 0, base = 0;
    std::vector<uint8_t> file(sys_block_size(gameBackdrop));
    for (auto _ : state) {
        read += seconds(20, [] {
            Stream* f = sys_fopen(GAME_ASSET_FILE, "rb");
            for (int i = 0; i < 45; ++i) sys_free(gfx_read_chunk(f));
            sys_fclose(f);
        });
        base += seconds(20, [&] {
            std::FILE* f = std::fopen(GAME_ASSET_FILE, "rb");
            size_t n = std::fread(file.data(), 1, file.size(), f);
            benchmark::DoNotOptimize(n);
            std::fclose(f);
        });
    }
    state.counters["decode_per_raw_read"] = read / base;
}
BENCHMARK(BM_ChunkReader)->Unit(benchmark::kMillisecond);

// Both asset files through the loaders, against reading their bytes in one go with the C
// library: what the start of the program and its first game spend on loading.
void BM_LoadArtFiles(benchmark::State& state) {
    load_once();
    double load = 0, base = 0;
    std::vector<uint8_t> bytes(1 << 20);
    for (auto _ : state) {
        load += seconds(20, [] {
            release_catalogue();
            load_title_assets();
            load_game_assets();
        });
        base += seconds(20, [&] {
            for (const char* name : {TITLE_ASSET_FILE, GAME_ASSET_FILE}) {
                std::FILE* f = std::fopen(name, "rb");
                size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
                benchmark::DoNotOptimize(n);
                std::fclose(f);
            }
        });
    }
    state.counters["load_per_raw_read"] = load / base;
}
BENCHMARK(BM_LoadArtFiles)->Unit(benchmark::kMillisecond);

void BM_CatalogueMemory(benchmark::State& state) {
    load_once();
    size_t held = 0, unpacked = 0;
    for (auto _ : state) {
        held = 0;
        for (int i = 0; i < CATALOGUE_SLOTS; ++i) {
            bool first = catalogue[i] != nullptr;
            for (int j = 0; j < i && first; ++j) first = catalogue[j] != catalogue[i];
            if (first) held += sys_block_size(catalogue[i]);
        }
    }
    for (const char* name : {TITLE_ASSET_FILE, GAME_ASSET_FILE}) {
        Stream* f = sys_fopen(name, "rb");
        while (true) {
            uint16_t size = sys_getw(f), stored = sys_getw(f);
            if (sys_feof(f)) break;
            unpacked += size;
            for (int i = 0; i < stored; ++i) sys_getc(f);
        }
        sys_fclose(f);
    }
    state.counters["held_bytes"] = static_cast<double>(held);
    state.counters["held_per_unpacked"] = static_cast<double>(held) / static_cast<double>(unpacked);
}
BENCHMARK(BM_CatalogueMemory);

} // namespace

BENCHMARK_MAIN();
