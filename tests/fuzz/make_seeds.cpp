// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the seed corpora of the fuzz targets: from the built asset files (each chunk, and both
// files whole), from small asset files of the right shape, from record files of the sizes that
// matter, from the game's texts and from the scenario scripts.
//
//   make-fuzz-seeds DATA_DIR SCENARIO_DIR OUT_DIR
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/tool/encode.h"
#include "game/catalogue.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make-fuzz-seeds: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_seed(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void put_word(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The chunks of an asset file, each with its header.
std::vector<Bytes> chunks_of(const Bytes& file) {
    std::vector<Bytes> out;
    for (size_t at = 0; at + 4 <= file.size();) {
        size_t stored = file[at + 2] | file[at + 3] << 8;
        size_t end = std::min(file.size(), at + 4 + stored);
        out.emplace_back(file.begin() + static_cast<ptrdiff_t>(at),
                         file.begin() + static_cast<ptrdiff_t>(end));
        at = end;
    }
    return out;
}

// The chunks target's parameters: the chunk kinds, the hotspot requests, a drawing point, the
// quit dialog's rectangle, a colour.
Bytes chunk_parameters(int kinds, int hot) {
    Bytes p;
    p.push_back(static_cast<uint8_t>(kinds));
    put_word(p, hot);
    put_word(p, hot);
    for (int v : {160, 100, 100, 60, 140, 40}) put_word(p, v);
    for (int v : {12, 0, 0}) p.push_back(static_cast<uint8_t>(v));
    return p;
}

Bytes tiny_sprite(int w, int h) {
    Bytes s;
    for (int v : {w, h, 0, 0}) put_word(s, v);
    for (int i = 0; i < w * h; ++i) s.push_back(static_cast<uint8_t>(i % 3 ? 0 : 200 + i % 50));
    return s;
}

// An asset file of small items in the order of the catalogue: a Palette and a Picture where
// the file has them, small Sprites for the rest.
Bytes small_asset_file(bool title) {
    Bytes file;
    int chunks = title ? 22 : 45;
    for (int i = 0; i < chunks; ++i) {
        Bytes item;
        if (title && i == 0)
            item = Bytes(768, 21);
        else if ((title && i == 1) || (!title && i == 44))
            item = Bytes(64000, static_cast<uint8_t>(title ? 3 : 200));
        else
            item = tiny_sprite(1 + i % 5, 1 + i % 3);
        file = file + encode_chunk(item);
    }
    return file;
}

Bytes catalogue_seed(const Bytes& title, const Bytes& game, int failAfter) {
    Bytes seed = title + game;
    size_t n = title.size();
    for (int i = 0; i < 4; ++i) seed.push_back(static_cast<uint8_t>(n >> (8 * i)));
    seed.push_back(static_cast<uint8_t>(failAfter));
    return seed;
}

// Thirteen records "P1".."P13" with the scores 1000, 950, ... 400.
Bytes record_table() {
    Bytes b(13 * 16, 0);
    for (int k = 0; k < 13; ++k) {
        std::string name = "P" + std::to_string(k + 1) + ".........";
        std::memcpy(&b[k * 16], name.data(), std::min<size_t>(name.size(), 13));
        b[k * 16 + 14] = static_cast<uint8_t>((1000 - 50 * k) & 0xFF);
        b[k * 16 + 15] = static_cast<uint8_t>((1000 - 50 * k) >> 8);
    }
    return b;
}

Bytes record_parameters(int score, const char* name, int flags) {
    Bytes p;
    put_word(p, score);
    for (size_t i = 0; i < 13; ++i)
        p.push_back(static_cast<uint8_t>(i < std::strlen(name) ? name[i] : '.'));
    p.push_back(static_cast<uint8_t>(flags));
    return p;
}

Bytes text_seed(const std::string& text, int x, int y) {
    Bytes p;
    for (int v : {x, y, int{'A'}}) put_word(p, v);
    p.push_back(0); // no line gap
    p.push_back(1); // two colours
    for (int v : {12, 10, 0x040C, 14, 0, 0, 0, 0}) put_word(p, v);
    return p + Bytes(text.begin(), text.end());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-fuzz-seeds DATA_DIR SCENARIO_DIR OUT_DIR\n");
        return 2;
    }
    fs::path data = argv[1], scenarios = argv[2], out = argv[3];
    Bytes title = read_file(data / TITLE_ASSET_FILE), game = read_file(data / GAME_ASSET_FILE);

    // Chunks: every chunk of both files, read as what it is, and a header at the end of a file.
    auto titleChunks = chunks_of(title), gameChunks = chunks_of(game);
    for (size_t i = 0; i < titleChunks.size(); ++i) {
        int kind = i == 0 ? 0 : i == 1 ? 1 : 2;
        write_seed(out / "chunks_fuzz", "title-" + std::to_string(i + 1),
                   chunk_parameters(kind | 2 << 2 | 2 << 4, i >= 2 && i < 7 ? -2 : -1) +
                       titleChunks[i]);
    }
    for (size_t i = 0; i < gameChunks.size(); ++i)
        write_seed(out / "chunks_fuzz", "game-" + std::to_string(i + 1),
                   chunk_parameters(i + 1 == gameChunks.size() ? 1 : 0x2A, -1) + gameChunks[i]);
    write_seed(out / "chunks_fuzz", "three-sprites",
               chunk_parameters(0x2A, 3) + gameChunks[0] + gameChunks[1] + gameChunks[2]);
    write_seed(out / "chunks_fuzz", "end-of-file", chunk_parameters(0x2A, -1));

    // The catalogue: the built files, small files of the right shape, allocations failing.
    write_seed(out / "catalogue_fuzz", "built", catalogue_seed(title, game, 255));
    Bytes smallTitle = small_asset_file(true), smallGame = small_asset_file(false);
    write_seed(out / "catalogue_fuzz", "small", catalogue_seed(smallTitle, smallGame, 255));
    for (int n : {0, 5, 30})
        write_seed(out / "catalogue_fuzz", "small-memory-" + std::to_string(n),
                   catalogue_seed(smallTitle, smallGame, n));
    write_seed(out / "catalogue_fuzz", "title-cut",
               catalogue_seed(Bytes(smallTitle.begin(), smallTitle.end() - 1), smallGame, 255));

    // Record files: none, and every length that cuts a record or a score apart.
    Bytes records = record_table();
    for (size_t n : {0, 1, 13, 14, 15, 16, 17, 100, 207, 208})
        write_seed(out / "records_fuzz", "file-" + std::to_string(n),
                   record_parameters(700, "Z", 0) +
                       Bytes(records.begin(), records.begin() + static_cast<ptrdiff_t>(n)));
    write_seed(out / "records_fuzz", "file-300",
               record_parameters(399, "Vova", 0) + records + Bytes(92, 0xEE));
    write_seed(out / "records_fuzz", "no-file", record_parameters(1092, "\x8a\xae\xe2", 1));

    // Texts: the game's, with escapes, line breaks and the ends of the screen.
    const char* texts[] = {" 1 Vova......... @11092",
                           "@@ and @",
                           "@9 names no colour",
                           "two\r\nlines\n",
                           "\x8a\xe2\xae \xe2\xa0\xac?",
                           "@0@1@2@3",
                           "@"};
    int at = 0;
    for (const char* t : texts) {
        write_seed(out / "text_fuzz", "text-" + std::to_string(at), text_seed(t, 2, 10));
        write_seed(out / "text_fuzz", "edge-" + std::to_string(at), text_seed(t, 316, 196 - at));
        ++at;
    }

    // Scripts: the scenarios, and one whose first line is a command line.
    for (const auto& entry : fs::directory_iterator(scenarios))
        if (entry.path().extension() == ".replay")
            write_seed(out / "script_fuzz", entry.path().filename().string(),
                       read_file(entry.path()));
    std::string options = "--dir . --limit 5000 --time 86400 x.replay\nwait 18446744073709551\n";
    write_seed(out / "script_fuzz", "options", Bytes(options.begin(), options.end()));

    // The journal: the browser test's small one, with its damaged and its cut lines.
    write_seed(out / "journal_fuzz", "fixture",
               read_file(scenarios / ".." / "web" / "journal_fixture.jsonl"));
    // And small journals with lines of totals, whole, damaged and huge, dates that are none,
    // hostile keys.
    for (const auto& entry : fs::directory_iterator(scenarios / ".." / "fuzz" / "journal_seeds"))
        write_seed(out / "journal_fuzz", entry.path().stem().string(), read_file(entry.path()));
    return 0;
}
