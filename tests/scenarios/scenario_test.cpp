// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of the program: each test runs ktotam-replay with a script of this directory in a
// fresh scratch directory holding the asset files (and a record file where the case needs one),
// then checks the exit status, the status line, the record file and the snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/png/png_read.h"
#include "tests/process/process.h"
#include "tests/scratch.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The program that runs the build's programs when they are for another processor (qemu's
// user-mode emulator and its options, as CMake runs the tests), or nothing.
std::vector<std::string> emulator() {
    std::vector<std::string> words;
    std::istringstream in(KTOTAM_EMULATOR);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The program with its arguments, through the emulator when there is one.
std::vector<std::string> command(const char* program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = emulator();
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// The longest a run of ktotam-replay may take before it counts as hung: the longest script
// runs in a few seconds natively and in well under a minute under the emulator.
constexpr int RUN_BOUND_S = 300;

// The asset files: the build's data directory, or KTOTAM_TEST_DATA when that is set.
fs::path data_dir() {
    const char* over = std::getenv("KTOTAM_TEST_DATA");
    return over ? over : KTOTAM_DATA_DIR;
}

fs::path script(const std::string& name) {
    return fs::path(KTOTAM_SCENARIO_DIR) / name;
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string read_text(const fs::path& path) {
    Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

// The code page 866 bytes of a UTF-8 text.
std::string cp866(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        i += utf8_decode(utf8.data() + i, utf8.size() - i, &cp);
        int code = cp866_from_unicode(cp);
        EXPECT_NE(code, -1) << "no code page 866 byte for U+" << std::hex << cp;
        out += static_cast<char>(code);
    }
    return out;
}

// One 16-byte record as the program writes it: the name filled up with dots to 13 characters,
// a 0 byte, the score as a little-endian 16-bit number.
Bytes record(const std::string& utf8Name, int score) {
    std::string name = cp866(utf8Name);
    EXPECT_LE(name.size(), 13u);
    Bytes r(16, '.');
    std::copy(name.begin(), name.end(), r.begin());
    r[13] = 0;
    r[14] = static_cast<uint8_t>(score & 0xFF);
    r[15] = static_cast<uint8_t>((score >> 8) & 0xFF);
    return r;
}

Bytes table(const std::vector<Bytes>& records) {
    Bytes out;
    for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

// The thirteen holders of the table the program starts with, all with score 0.
const std::vector<std::string> DEFAULT_NAMES = {
    "Маша",     "Петя",    "Дед Мороз", "Алена",    "Колобок", "Вовка",        "Снегурочка",
    "Буратино", "Танечка", "Чебурашка", "Незнайка", "Гена",    "Кот Матроскин"};

// The default records from position `from` (0-based) on, `count` of them.
std::vector<Bytes> defaults(size_t from, size_t count) {
    std::vector<Bytes> out;
    for (size_t i = from; i < from + count; ++i) out.push_back(record(DEFAULT_NAMES[i], 0));
    return out;
}

// A snapshot read back: 320x200 RGB.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    bool same_pixel(const Image& o, int x, int y) const {
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return rgb[i] == o.rgb[i] && rgb[i + 1] == o.rgb[i + 1] && rgb[i + 2] == o.rgb[i + 2];
    }
    // Whether any pixel of the rectangle differs from the other image's.
    bool differs_in(const Image& o, int x0, int y0, int w, int h) const {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (!same_pixel(o, x, y)) return true;
        return false;
    }
    bool operator==(const Image& o) const = default;
};

std::optional<Image> read_png(const fs::path& path) {
    PngImage png;
    if (!png_read_rgb(path.string().c_str(), png)) return std::nullopt;
    Image out;
    out.width = png.width;
    out.height = png.height;
    out.rgb = std::move(png.rgb);
    return out;
}

// The quit dialog's box; nothing outside it changes while the dialog is shown.
constexpr int BOX_X = 100, BOX_Y = 60, BOX_W = 140, BOX_H = 40;

bool differs_outside_box(const Image& a, const Image& b) {
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            bool inBox = x >= BOX_X && x < BOX_X + BOX_W && y >= BOX_Y && y < BOX_Y + BOX_H;
            if (!inBox && !a.same_pixel(b, x, y)) return true;
        }
    return false;
}

bool all_black(const Image& img) {
    return std::all_of(img.rgb.begin(), img.rgb.end(), [](uint8_t v) { return v == 0; });
}

// The icons of the game's top row: icon i is drawn in the 8x8 cell around (8 + 8i, 8), and
// they fill the row from the left. A cell holds an icon when it differs from the same cell of
// a snapshot taken before the first catch.
int icons(const Image& shot, const Image& empty) {
    int n = 0;
    while (n < 39 && shot.differs_in(empty, 4 + 8 * n, 4, 8, 8)) ++n;
    return n;
}

struct Outcome {
    int status = -1;
    std::string out, err;
    std::string last_line;
    long ms = -1; // the virtual time of the status line
};

class Scenario : public ::testing::Test {
  protected:
    fs::path dir;   // the program's current directory
    fs::path snaps; // where the script's snapshots go

    void SetUp() override {
        dir = make_scratch_dir("ktotam-scenario");
        fs::create_directories(dir / "snaps");
        snaps = dir / "snaps";
    }

    void TearDown() override {
        if (!HasFailure())
            fs::remove_all(dir);
        else
            std::cout << "scratch directory kept: " << dir << "\n";
    }

    void copy_assets(bool title = true, bool game = true) {
        for (auto [wanted, file] : {std::pair{title, "zarn1-h.pic"}, {game, "zarn1-1.pic"}}) {
            if (!wanted) continue;
            ASSERT_TRUE(fs::exists(data_dir() / file)) << data_dir() / file;
            fs::copy_file(data_dir() / file, dir / file);
        }
    }

    fs::path record_file() const { return dir / "ZARN1-R.REC"; }

    // Runs ktotam-replay with the arguments; its output goes to files of the scratch directory.
    // A cross-built ktotam-replay is started through the build's emulator, as the test itself
    // was. A run that has not ended after RUN_BOUND_S seconds is killed and fails the test
    // instead of holding the suite.
    Outcome replay(const std::vector<std::string>& args, const char* program = KTOTAM_REPLAY) {
        fs::path outFile = dir / "stdout.txt", errFile = dir / "stderr.txt";
        Outcome r;
        Process run = start_process(command(program, args), outFile.string(), errFile.string());
        r.status = wait_process(run, RUN_BOUND_S);
        if (r.status == STILL_RUNNING) {
            ADD_FAILURE() << "ktotam-replay still running after " << RUN_BOUND_S << " s";
            return r;
        }
        r.out = read_text(outFile);
        r.err = read_text(errFile);
        std::istringstream lines(r.out);
        // A Windows program ends its lines of text with CR LF.
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            r.last_line = line;
        }
        long status = -1, ms = -1;
        if (std::sscanf(r.last_line.c_str(), "status %ld after %ld ms", &status, &ms) == 2 &&
            status == r.status)
            r.ms = ms;
        return r;
    }

    // Runs a script of this directory in the scratch directory, snapshots into snaps.
    Outcome run(const std::string& name, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--dir", dir.string(), "--snap-dir", snaps.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(script(name).string());
        return replay(args);
    }

    Image snap(const std::string& name) {
        auto img = read_png(snaps / name);
        EXPECT_TRUE(img) << "no snapshot " << name;
        if (!img) return Image{320, 200, std::vector<uint8_t>(320 * 200 * 3)};
        EXPECT_EQ(img->width, 320);
        EXPECT_EQ(img->height, 200);
        return *img;
    }
};

// --- Whole runs ------------------------------------------------------------------------------

TEST_F(Scenario, FiveGamesOneInEachModeFillTheRecordTable) {
    copy_assets();
    Outcome r = run("five_modes.replay", {"--limit", "2000000"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_GT(r.ms, 0) << r.last_line;
    // 39 catches, no miss, no wrong key: 16, 14, 28, 20 and 18 points a catch by mode.
    // The fourteenth character of "Кот в сапогах!" was ignored, the Backspace took "а" back.
    std::vector<Bytes> expected = {record("Лиса", 1092), record("Кот в сапогах", 780),
                                   record("Ёж@1x", 702), record("Ваня", 624), record("Bob", 546)};
    for (Bytes& d : defaults(0, 8)) expected.push_back(d);
    EXPECT_EQ(read_file(record_file()), table(expected));
}

// --- Backspace ends a game ----------------------------------------------------------------------

TEST_F(Scenario, BackspaceWithEveryVisitorTakenScoresNothingAndSavesNothing) {
    copy_assets();
    Outcome r = run("backspace_captures.replay", {"--limit", "200000"});
    // Had a name been asked for, the "н" would have gone into it and the run hit the limit.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_GE(r.ms, 76000) << "the run ended before the \"н\" at 76 s: " << r.last_line;
    EXPECT_FALSE(fs::exists(record_file()));
}

TEST_F(Scenario, BackspaceAfterCatchesAndCapturesScoresByTheFormula) {
    copy_assets();
    Outcome r = run("backspace_catches.replay", {"--limit", "300000"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    Image empty = snap("empty.png");
    // The bot stopped at off00: the row then holds its catches; each capture takes one away.
    int caughtAtStop = icons(snap("off00.png"), empty);
    for (int i = 1; i <= 14; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "off%02d.png", i);
        caughtAtStop = std::max(caughtAtStop, icons(snap(name), empty));
    }
    int caught = icons(snap("last.png"), empty);
    int misses = caughtAtStop - caught;
    ASSERT_GE(caught, 1);
    ASSERT_GE(misses, 1) << "the runner took nobody";
    // Special symbols: 28 a catch, 30 a miss, 1 for the Backspace, a wrong key.
    int score = 28 * caught - 30 * misses - 1;
    std::vector<Bytes> expected = {record("Ёж", score)};
    for (Bytes& d : defaults(0, 12)) expected.push_back(d);
    EXPECT_EQ(read_file(record_file()), table(expected))
        << caught << " caught, " << misses << " missed";
}

// Thirteen games on one folder, started together, each ending with a record at about the same
// moment: each save builds on the file as the others left it, so all thirteen names stay.
TEST_F(Scenario, ThirteenGamesAtOnceKeepAllTheirRecords) {
    copy_assets();
    std::string winning = read_text(script("record_win.replay"));
    size_t at = winning.find("type Ёж");
    ASSERT_NE(at, std::string::npos);
    std::vector<Process> games;
    for (int n = 1; n <= 13; ++n) {
        std::string text = winning;
        text.replace(at, std::string("type Ёж").size(), "type Game " + std::to_string(n));
        fs::path s = dir / ("game" + std::to_string(n) + ".replay");
        write_file(s, Bytes(text.begin(), text.end()));
        games.push_back(start_process(command(KTOTAM_REPLAY, {"--dir", dir.string(), s.string()}),
                                      null_device(), null_device()));
        ASSERT_NE(games.back(), NO_PROCESS);
    }
    for (Process game : games) EXPECT_EQ(wait_process(game, RUN_BOUND_S), 0);
    Bytes file = read_file(record_file());
    ASSERT_EQ(file.size(), 208u);
    std::set<std::string> names;
    for (size_t k = 0; k < 13; ++k) names.insert(reinterpret_cast<const char*>(&file[k * 16]));
    std::set<std::string> expected;
    for (int n = 1; n <= 13; ++n)
        expected.insert("Game " + std::to_string(n) +
                        std::string(13 - 5 - std::to_string(n).size(), '.'));
    EXPECT_EQ(names, expected);
}

// --- The quit dialog ----------------------------------------------------------------------------

TEST_F(Scenario, QuitDialogDeclinedLeavesEveryScreenAsItWas) {
    copy_assets();
    Outcome r = run("quit_declined.replay", {"--limit", "600000"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Screens drawn once and left alone: the dialog covers its box only, and closing it puts
    // back every pixel.
    for (const char* place :
         {"title_n", "title_esc", "title_y", "menu1_y", "menu2_esc", "name_n", "name_esc"}) {
        SCOPED_TRACE(place);
        std::string p = place;
        Image before = snap(p + "_before.png"), open = snap(p + "_open.png");
        EXPECT_TRUE(open.differs_in(before, BOX_X, BOX_Y, BOX_W, BOX_H));
        EXPECT_FALSE(differs_outside_box(open, before));
        EXPECT_TRUE(snap(p + "_after.png") == before);
    }
    // "N", "n", Enter, Space, Up and F1 answer nothing.
    EXPECT_TRUE(snap("title_y_ignored.png") == snap("title_y_open.png"));
    // In the game nothing moves while the dialog is up; afterwards the next frames come.
    for (const char* place : {"game_n", "game_esc"}) {
        SCOPED_TRACE(place);
        std::string p = place;
        Image before = snap(p + "_before.png"), open = snap(p + "_open.png");
        EXPECT_TRUE(open.differs_in(before, BOX_X, BOX_Y, BOX_W, BOX_H));
        EXPECT_FALSE(differs_outside_box(open, before));
        EXPECT_TRUE(snap(p + "_later.png") == open);
    }
    // The game went on to a win: 624 less 1 for each Esc read in it. The name was typed in
    // two halves around the dialogs.
    std::vector<Bytes> expected = {record("Лиса", 622)};
    for (Bytes& d : defaults(0, 12)) expected.push_back(d);
    EXPECT_EQ(read_file(record_file()), table(expected));
}

struct QuitCase {
    const char* name;
    const char* script;
    long yesMs; // when the script types the yes key
};

class QuitConfirmed : public Scenario, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitConfirmed, EndsTheProgramWithStatusZero) {
    copy_assets();
    Outcome r = run(GetParam().script, {"--limit", "400000"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Ended by the yes key: after it, within the highlight and the fade.
    EXPECT_GE(r.ms, GetParam().yesMs) << r.last_line;
    EXPECT_LE(r.ms, GetParam().yesMs + 3000) << r.last_line;
    EXPECT_FALSE(fs::exists(record_file()));
}

INSTANTIATE_TEST_SUITE_P(Scenario, QuitConfirmed,
                         ::testing::Values(QuitCase{"TitleL", "quit_title.replay", 4300},
                                           QuitCase{"SecondMenuD", "quit_menu.replay", 16300},
                                           QuitCase{"GameLowerL", "quit_game.replay", 33300},
                                           QuitCase{"NameEntryLowerD", "quit_name.replay", 313300}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The record file ----------------------------------------------------------------------------

// A full table of 13 records from the name prefix and the scores.
std::vector<Bytes> ranked(const std::string& prefix, const std::vector<int>& scores) {
    std::vector<Bytes> out;
    for (size_t i = 0; i < scores.size(); ++i)
        out.push_back(record(prefix + std::to_string(i + 1), scores[i]));
    return out;
}

struct RecordCase {
    const char* name;
    Bytes before; // empty: no record file
    Bytes after;
};

std::vector<RecordCase> record_cases() {
    std::vector<RecordCase> cases;
    const Bytes win = record("Ёж", 624);

    std::vector<Bytes> fresh = {win};
    for (Bytes& d : defaults(0, 12)) fresh.push_back(d);
    cases.push_back({"NoFileTheWinnerHeadsTheDefaults", {}, table(fresh)});

    // 20 bytes: the whole first record and the first 4 bytes of the second one's name.
    Bytes twenty = record("Чемпион", 700);
    for (char c : std::string("Zorg")) twenty.push_back(static_cast<uint8_t>(c));
    Bytes zorg = record(DEFAULT_NAMES[1], 0);
    std::copy(twenty.begin() + 16, twenty.end(), zorg.begin());
    std::vector<Bytes> afterTwenty = {record("Чемпион", 700), win, zorg};
    for (Bytes& d : defaults(2, 10)) afterTwenty.push_back(d);
    cases.push_back({"TwentyBytesReplaceTheStartOfTheTable", twenty, table(afterTwenty)});

    // 300 bytes: only the first 208 are read; the save writes 208.
    std::vector<int> hundreds = {1300, 1200, 1100, 1000, 900, 800, 700,
                                 600,  500,  400,  300,  200, 100};
    Bytes long300 = table(ranked("Игрок ", hundreds));
    while (long300.size() < 300) {
        Bytes ghost = record("Призрак", 30000);
        long300.insert(long300.end(), ghost.begin(), ghost.end());
    }
    long300.resize(300);
    std::vector<Bytes> afterLong = ranked("Игрок ", hundreds);
    afterLong.insert(afterLong.begin() + 7, win);
    afterLong.pop_back();
    cases.push_back({"ThreeHundredBytesOnlyTheTableIsRead", long300, table(afterLong)});

    // A score below the 13th does not qualify: no name, nothing written, the file stays.
    Bytes better = table(ranked(
        "Мастер ", {2000, 1900, 1800, 1700, 1600, 1500, 1400, 1300, 1200, 1100, 1000, 900, 800}));
    Bytes tail(better.begin(), better.begin() + 92);
    better.insert(better.end(), tail.begin(), tail.end());
    cases.push_back({"LowerThanTheLastLeavesTheFileAlone", better, better});

    // A score equal to the 13th enters and pushes that record out.
    std::vector<int> down = {1800, 1700, 1600, 1500, 1400, 1300, 1200,
                             1100, 1000, 900,  800,  700,  624};
    std::vector<Bytes> equal = ranked("Дед ", down);
    std::vector<Bytes> afterEqual = equal;
    afterEqual.back() = win;
    cases.push_back({"EqualToTheLastTakesItsPlace", table(equal), table(afterEqual)});
    return cases;
}

class RecordFile : public Scenario, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordFile, AfterAWonGameHoldsTheTable) {
    copy_assets();
    if (!GetParam().before.empty()) write_file(record_file(), GetParam().before);
    Outcome r = run("record_win.replay", {"--limit", "400000"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(record_file()), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Scenario, RecordFile, ::testing::ValuesIn(record_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Asset files missing or cut short --------------------------------------------------------

struct AssetCase {
    const char* name;
    const char* file;
    bool truncate; // false: the file is missing
};

class BadAsset : public Scenario, public ::testing::WithParamInterface<AssetCase> {
  protected:
    void prepare() {
        copy_assets();
        fs::path f = dir / GetParam().file;
        if (GetParam().truncate)
            fs::resize_file(f, fs::file_size(f) / 2);
        else
            fs::remove(f);
    }
};

TEST_P(BadAsset, AbortsWithStatusThree) {
    prepare();
    Outcome r = run("title_then_menus.replay", {"--limit", "60000"});
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_NE(r.err.find("Abnormal program termination"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string("art file ") + GetParam().file), std::string::npos) << r.err;
    if (std::string(GetParam().file) == "zarn1-h.pic") {
        // Before the display is touched: no virtual time has passed, nothing was drawn.
        EXPECT_EQ(r.ms, 0) << r.last_line;
        if (fs::exists(snaps / "start.png")) {
            EXPECT_TRUE(all_black(snap("start.png")));
        }
        EXPECT_FALSE(fs::exists(snaps / "title.png"));
    } else {
        // After the title: its last Enter was typed at 10 s.
        EXPECT_GT(r.ms, 10000) << r.last_line;
        EXPECT_FALSE(all_black(snap("title.png")));
    }
}

INSTANTIATE_TEST_SUITE_P(Scenario, BadAsset,
                         ::testing::Values(AssetCase{"NoTitleFile", "zarn1-h.pic", false},
                                           AssetCase{"TitleFileCutShort", "zarn1-h.pic", true},
                                           AssetCase{"NoGameFile", "zarn1-1.pic", false},
                                           AssetCase{"GameFileCutShort", "zarn1-1.pic", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The replay tool's own errors -----------------------------------------------------------

class BadScriptLine : public Scenario, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadScriptLine, EndsWithStatusTwoNamingTheLine) {
    fs::path s = dir / "bad.replay";
    std::string text =
        std::string("# a comment, then a blank line\n\n") + GetParam() + "\nwait 10\n";
    write_file(s, Bytes(text.begin(), text.end()));
    Outcome r = replay({"--dir", dir.string(), s.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("bad.replay:3:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(GetParam()), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "nothing was to run";
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, BadScriptLine,
    ::testing::Values("wait soon", "wait -5", "key Hyper", "key ab", "type", "type 5 €", "snap",
                      "bot on later", "bot on 70000", "bot maybe", "jump 5",
                      // beyond what the virtual clock holds: the
                      // microseconds would wrap round to 0.384 ms
                      "wait 18446744073709552", "wait 144115188075856",
                      "wait 99999999999999999999999", "bot on 99999999999999999999",
                      // malformed UTF-8: "/" written long, a surrogate
                      // half, past U+10FFFF, a character cut short
                      "type \xC0\xAF", "key \xC0\xAF", "type a\xE0\x80\xAF", "type \xED\xA0\x80",
                      "type \xF4\x90\x80\x80", "type \xD0"));

// A script that is not a regular file is refused before anything runs: a folder would read as
// an empty script, a FIFO would wait for a writer forever.
TEST_F(Scenario, AScriptThatIsNoRegularFileEndsWithStatusTwo) {
    copy_assets();
    fs::path fifo = dir / "fifo.replay";
    std::vector<fs::path> scripts = {dir, null_device()};
    if (make_fifo(fifo.string())) scripts.push_back(fifo); // where the system has FIFOs
    for (const fs::path& script : scripts) {
        SCOPED_TRACE(script);
        Outcome r = replay({"--dir", dir.string(), "--limit", "1000", script.string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(script.string()), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Scenario, WaitsThatAddUpBeyondTheClockAreABadLine) {
    fs::path s = dir / "long.replay";
    std::string text = "wait 100000000000000\nkey Enter\nwait 44115188075855\nwait 1\n";
    write_file(s, Bytes(text.begin(), text.end()));
    Outcome r = replay({"--dir", dir.string(), s.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("long.replay:4:"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(Scenario, NumbersUpToTheEndOfTheClockAreTaken) {
    copy_assets();
    fs::path s = dir / "longest.replay";
    std::string text = "wait 144115188075855\nkey Enter\n";
    write_file(s, Bytes(text.begin(), text.end()));
    // Leading zeros make no number too long.
    Outcome r = replay({"--dir", dir.string(), "--limit", "00000000000000000000005000", "--time",
                        "9223371892739587732", s.string()});
    EXPECT_EQ(r.status, 124) << r.err;
    EXPECT_EQ(r.last_line, "status 124 after 5000 ms");
}

struct CommandLineCase {
    const char* name;
    std::vector<std::string> args; // "SCRIPT" stands for a good script
};

class BadCommandLine : public Scenario, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(BadCommandLine, EndsWithStatusTwo) {
    fs::path s = dir / "ok.replay";
    write_file(s, Bytes{'w', 'a', 'i', 't', ' ', '1', '\n'});
    std::vector<std::string> args;
    for (const std::string& a : GetParam().args) args.push_back(a == "SCRIPT" ? s.string() : a);
    Outcome r = replay(args);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.out, "") << "nothing was to run";
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, BadCommandLine,
    ::testing::Values(
        CommandLineCase{"NoScript", {}}, CommandLineCase{"UnknownOption", {"--bogus", "SCRIPT"}},
        CommandLineCase{"OptionWithoutValue", {"SCRIPT", "--limit"}},
        CommandLineCase{"LimitNotANumber", {"--limit", "soon", "SCRIPT"}},
        CommandLineCase{"NegativeTime", {"--time", "-1", "SCRIPT"}},
        CommandLineCase{"LimitBeyondTheClock", {"--limit", "18446744073709552", "SCRIPT"}},
        CommandLineCase{"LimitBeyond64Bits", {"--limit", "99999999999999999999", "SCRIPT"}},
        CommandLineCase{"TimeBeyondTheCalendar", {"--time", "9223372036854775807", "SCRIPT"}},
        CommandLineCase{"TwoScripts", {"SCRIPT", "SCRIPT"}},
        CommandLineCase{"ScriptMissing", {"/no/such/dir/x.replay"}},
        CommandLineCase{"DirectoryMissing", {"--dir", "/no/such/dir", "SCRIPT"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The journal ---------------------------------------------------------------------------------

struct JournalCase {
    const char* name;
    const char* script;
    long limitMs;
    std::vector<std::string> endings; // "ended" of each line, in order
};

class JournalKept : public Scenario, public ::testing::WithParamInterface<JournalCase> {};

// The same script run by the runner with the journal and by one built without it: the same
// pictures, the same record file, the same end; only the first has a journal, a line a game.
TEST_P(JournalKept, AndTheGameIsTheSameWithoutIt) {
    const JournalCase& c = GetParam();
    fs::path base = dir;
    std::map<std::string, fs::path> dirs;
    std::map<std::string, Outcome> outcomes;
    for (auto [which, program] :
         {std::pair{"on", KTOTAM_REPLAY}, {"off", KTOTAM_REPLAY_NOJOURNAL}}) {
        dir = base / which;
        snaps = dir / "snaps";
        fs::create_directories(snaps);
        copy_assets();
        outcomes[which] = replay({"--dir", dir.string(), "--snap-dir", snaps.string(), "--limit",
                                  std::to_string(c.limitMs), script(c.script).string()},
                                 program);
        dirs[which] = dir;
    }
    dir = base;
    EXPECT_EQ(outcomes["on"].status, 0) << outcomes["on"].err;
    EXPECT_EQ(outcomes["on"].status, outcomes["off"].status);
    EXPECT_EQ(outcomes["on"].last_line, outcomes["off"].last_line);
    fs::path on = dirs["on"], off = dirs["off"];
    EXPECT_EQ(read_file(on / "ZARN1-R.REC"), read_file(off / "ZARN1-R.REC"));
    int shots = 0;
    for (const auto& e : fs::directory_iterator(off / "snaps")) {
        ++shots;
        EXPECT_EQ(read_file(e.path()), read_file(on / "snaps" / e.path().filename()))
            << e.path().filename();
    }
    EXPECT_EQ(shots, std::distance(fs::directory_iterator(on / "snaps"), fs::directory_iterator{}));
    EXPECT_FALSE(fs::exists(off / "ktotam-journal.jsonl"));
    std::istringstream lines(read_text(on / "ktotam-journal.jsonl"));
    std::vector<std::string> endings;
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find("\"ended\":\"");
        ASSERT_NE(at, std::string::npos) << line;
        endings.push_back(line.substr(at + 9, line.find('"', at + 9) - at - 9));
    }
    EXPECT_EQ(endings, c.endings);
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, JournalKept,
    ::testing::Values(
        JournalCase{"FiveWins", "five_modes.replay", 2000000, {"won", "won", "won", "won", "won"}},
        JournalCase{"Backspace", "backspace_catches.replay", 300000, {"backspace"}},
        JournalCase{"QuitInTheGame", "quit_game.replay", 400000, {"quit"}},
        JournalCase{"QuitBeforeAGame", "quit_menu.replay", 400000, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two games ending at the same moment, in the same folder: both lines are there, whole.
TEST_F(Scenario, TwoGamesEndingAtOnceBothKeepTheirLines) {
    copy_assets();
    std::vector<Process> games;
    for (int i = 0; i < 2; ++i)
        games.push_back(
            start_process(command(KTOTAM_REPLAY, {"--dir", dir.string(), "--limit", "400000",
                                                  script("quit_game.replay").string()}),
                          null_device(), null_device()));
    for (Process game : games) EXPECT_EQ(wait_process(game, RUN_BOUND_S), 0);
    std::string text = read_text(dir / "ktotam-journal.jsonl");
    std::istringstream lines(text);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    ASSERT_EQ(got.size(), 2u) << text;
    EXPECT_EQ(got[0], got[1]) << "the same game twice";
    EXPECT_EQ(got[0].front(), '{');
    EXPECT_EQ(got[0].back(), '}');
    EXPECT_EQ(text.back(), '\n');
}

// The sound of a run: --audio writes what was heard; the game plays the same with the sounds
// as without (the same record file, the same journal), a run's sound is the same bytes every
// time, and without --sound and --voice nothing is heard.
TEST_F(Scenario, ARunsSoundIsTheSameEveryTimeAndTheGameTheSameWithOrWithoutIt) {
    copy_assets();
    fs::copy_file(data_dir() / "ktotam.snd", dir / "ktotam.snd");
    auto play = [&](std::vector<std::string> options, const std::string& wav) {
        fs::remove(record_file());
        fs::remove(dir / "ktotam-journal.jsonl");
        options.insert(options.end(), {"--audio", (dir / wav).string()});
        Outcome r = run("record_win.replay", options);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return std::pair{read_file(record_file()), read_file(dir / "ktotam-journal.jsonl")};
    };
    auto samples = [&](const std::string& wav) {
        Bytes b = read_file(dir / wav);
        EXPECT_GT(b.size(), 44u) << wav;
        return Bytes(b.begin() + std::min<long>(44, static_cast<long>(b.size())), b.end());
    };
    auto silent = play({}, "silent.wav");
    Bytes quiet = samples("silent.wav");
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](uint8_t b) { return b == 0; }));
    // 5 minutes of the game, at 22050 samples of 2 bytes a second.
    EXPECT_GT(quiet.size(), 300u * 22050 * 2);
    auto heard = play({"--sound", "--voice"}, "first.wav");
    EXPECT_EQ(heard, silent) << "the sounds changed the game";
    Bytes first = samples("first.wav");
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](uint8_t b) { return b != 0; }),
              static_cast<long>(first.size() / 10));
    play({"--sound", "--voice"}, "second.wav");
    EXPECT_EQ(read_file(dir / "second.wav"), read_file(dir / "first.wav"));
    // A sound file that cannot be written is a failed run, said.
    fs::create_directory(dir / "folder.wav");
    Outcome r = run("quit_title.replay", {"--sound", "--audio", (dir / "folder.wav").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write the sound"), std::string::npos) << r.err;
}

TEST_F(Scenario, TimeLimitEndsTheRunWithStatus124) {
    copy_assets();
    Outcome r = run("idle.replay", {"--limit", "5000"});
    EXPECT_EQ(r.status, 124) << r.err;
    EXPECT_EQ(r.last_line, "status 124 after 5000 ms");
}

// --- The command line's options ----------------------------------------------------------------

// A game of special symbols, its picture snapped in the middle, ended by the quit dialog.
constexpr const char* OPTIONS_SCRIPT = "wait 4000\nkey Enter\nwait 3000\nkey Enter\nwait 3000\n"
                                       "key Enter\nbot on\nwait 3000\nkey 3\nwait 20000\n"
                                       "snap game.png\nkey Esc\nwait 300\nkey l\n";

// What a run left: its outcome and its files.
struct OptionRun {
    Outcome outcome;
    std::string journal;          // ktotam-journal.jsonl
    Bytes record, snap;           // ZARN1-R.REC, game.png
    std::optional<Image> picture; // game.png's pixels
    fs::path dir;
};

// Each option through the headless program: the same game run with no options and with the
// option (after the first, in the same folder, where the option reads the journal it left).
struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    bool game; // false: a request that plays no game and needs no script
    void (*check)(const OptionRun& without, const OptionRun& with);
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const OptionCase OPTION_CASES[] = {
    {"Fullscreen",
     {"--fullscreen"},
     true,
     [](const OptionRun& a, const OptionRun& b) {
         // The window's alone: the game is the same, picture for picture.
         EXPECT_EQ(b.outcome.last_line, a.outcome.last_line);
         EXPECT_EQ(b.snap, a.snap);
         EXPECT_TRUE(has(b.journal, a.journal)) << "the same game appended: " << b.journal;
     }},
    {"Hints",
     {"--hints"},
     true,
     [](const OptionRun& a, const OptionRun& b) {
         // The same game; the snapshot is the whole frame: the picture as it was, the strip
         // under it.
         EXPECT_EQ(b.outcome.last_line, a.outcome.last_line);
         EXPECT_TRUE(has(b.journal, a.journal)) << "the same game appended: " << b.journal;
         ASSERT_TRUE(a.picture && b.picture);
         ASSERT_EQ(b.picture->width, 320);
         ASSERT_EQ(b.picture->height, 240);
         EXPECT_FALSE(b.picture->differs_in(*a.picture, 0, 0, 320, 200));
         // The keys of the symbols' keyboard in their fingers' tints, with their labels.
         std::set<uint32_t> colours;
         for (size_t i = 320 * 200 * 3; i < b.picture->rgb.size(); i += 3)
             colours.insert(uint32_t{b.picture->rgb[i]} << 16 | b.picture->rgb[i + 1] << 8 |
                            b.picture->rgb[i + 2]);
         EXPECT_GE(colours.size(), 8u);
     }},
    {"Practice",
     {"--practice"},
     true,
     [](const OptionRun& a, const OptionRun& b) {
         EXPECT_EQ(b.outcome.status, 0) << b.outcome.err;
         EXPECT_TRUE(has(a.journal, "\"practice\":false")) << a.journal;
         EXPECT_TRUE(has(b.journal, "\"practice\":true")) << b.journal;
     }},
    {"Lessons",
     {"--lessons"},
     true,
     [](const OptionRun& a, const OptionRun& b) {
         EXPECT_EQ(b.outcome.status, 0) << b.outcome.err;
         EXPECT_FALSE(has(a.journal, "\"lesson\"")) << a.journal;
         // The second line: a lesson of symbols, the digits the fingers reach straight up.
         std::string line = b.journal.substr(a.journal.size());
         EXPECT_TRUE(has(line, "\"lesson\":\"12347890\"")) << line;
         for (const char* other : {"\"5\":", "\"!\":", "\"a\":"})
             EXPECT_FALSE(has(line, other)) << other << " came in the lesson: " << line;
     }},
    {"Time",
     {"--time", "86400"},
     true,
     [](const OptionRun& a, const OptionRun& b) {
         // Another start, other random visitors; with none given the calendar starts at 0.
         EXPECT_TRUE(has(a.journal, "\"started\":\"1970-01-01")) << a.journal;
         EXPECT_TRUE(has(b.journal, "\"started\":\"1970-01-02")) << b.journal;
         EXPECT_NE(b.snap, a.snap);
     }},
    {"Limit",
     {"--limit", "20000"},
     true,
     [](const OptionRun& a, const OptionRun& b) {
         EXPECT_EQ(a.outcome.status, 0);
         EXPECT_EQ(b.outcome.last_line, "status 124 after 20000 ms");
         EXPECT_EQ(b.journal, a.journal) << "a run cut short keeps no line";
     }},
    {"Stats",
     {"--stats"},
     false,
     [](const OptionRun& a, const OptionRun& b) {
         EXPECT_EQ(b.outcome.status, 0) << b.outcome.err;
         EXPECT_TRUE(has(b.outcome.out, "Special symbols")) << b.outcome.out;
         EXPECT_NE(b.outcome.out.substr(0, 1), "{") << "text, not JSON";
         EXPECT_FALSE(has(b.outcome.out, "status ")) << "no game played";
         EXPECT_EQ(b.journal, a.journal);
     }},
    {"StatsJson",
     {"--stats", "--json"},
     false,
     [](const OptionRun& a, const OptionRun& b) {
         EXPECT_EQ(b.outcome.status, 0) << b.outcome.err;
         EXPECT_EQ(b.outcome.out.substr(0, 1), "{") << b.outcome.out;
         EXPECT_TRUE(has(b.outcome.out, "\"chars\"")) << b.outcome.out;
         EXPECT_EQ(b.journal, a.journal);
     }},
    {"Report",
     {"--report", "journal.html"},
     false,
     [](const OptionRun& a, const OptionRun& b) {
         EXPECT_EQ(b.outcome.status, 0) << b.outcome.err;
         EXPECT_TRUE(has(read_text(b.dir / "journal.html"), "<html")) << "no page written";
         EXPECT_EQ(b.journal, a.journal);
     }},
    {"Help",
     {"--help"},
     false,
     [](const OptionRun&, const OptionRun& b) {
         EXPECT_EQ(b.outcome.status, 0);
         EXPECT_EQ(b.outcome.out.rfind("usage: ktotam-replay", 0), 0u) << b.outcome.out;
         EXPECT_EQ(b.outcome.err, "");
     }},
    {"Version",
     {"--version"},
     false,
     [](const OptionRun&, const OptionRun& b) {
         EXPECT_EQ(b.outcome.status, 0);
         EXPECT_EQ(b.outcome.out.rfind("ktotam-replay ", 0), 0u) << b.outcome.out;
     }},
};

class OptionEffect : public Scenario, public ::testing::WithParamInterface<OptionCase> {
  protected:
    OptionRun run_with(const std::vector<std::string>& options, bool game) {
        std::vector<std::string> args = {"--dir", dir.string(), "--snap-dir", snaps.string()};
        args.insert(args.end(), options.begin(), options.end());
        fs::remove(snaps / "game.png");
        if (game) args.push_back((dir / "options.replay").string());
        OptionRun r;
        r.outcome = replay(args);
        r.journal = read_text(dir / "ktotam-journal.jsonl");
        r.record = read_file(record_file());
        if (fs::exists(snaps / "game.png")) r.snap = read_file(snaps / "game.png");
        r.picture = read_png(snaps / "game.png");
        r.dir = dir;
        return r;
    }
};

TEST_P(OptionEffect, AbsentIsTheDefaultAndPresentDoesWhatItSays) {
    const OptionCase& c = GetParam();
    copy_assets();
    std::string text = OPTIONS_SCRIPT;
    write_file(dir / "options.replay", Bytes(text.begin(), text.end()));
    OptionRun without = run_with({}, true);
    // With no options: the game as it always was, one line in the journal.
    ASSERT_EQ(without.outcome.status, 0) << without.outcome.err;
    ASSERT_FALSE(without.snap.empty());
    ASSERT_EQ(std::count(without.journal.begin(), without.journal.end(), '\n'), 1);
    OptionRun with = run_with(c.args, c.game);
    c.check(without, with);
}

INSTANTIATE_TEST_SUITE_P(Scenario, OptionEffect, ::testing::ValuesIn(OPTION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Lessons ------------------------------------------------------------------------------------

// Three won games of Russian lower-case letters in one run, the bot typing every visitor at once:
// each game's 39 visitors let in open the characters in the lessons' order, 20 visitors a
// character, the count going on from one game to the next through the journal: п after 20; р
// after the first game's last 19 and the second's first; э after 20 more; and so on.
TEST_F(Scenario, ABotTypingEveryVisitorQuicklyOpensTheKeyboardInOrder) {
    copy_assets();
    std::string text = "wait 4000\nkey Enter\nwait 3000\nkey Enter\nwait 3000\nkey Enter\nbot on\n";
    for (int game = 0; game < 3; ++game)
        text += std::string("wait 3000\nkey 1\nwait 3000\nkey 1\nwait 300000\ntype Ёж\nwait 1000\n"
                            "key Enter\nwait 2000\nkey Space\nwait 2000\nkey ") +
                (game < 2 ? "Д" : "Н") + "\n";
    write_file(dir / "lessons.replay", Bytes(text.begin(), text.end()));
    Outcome r = replay({"--dir", dir.string(), "--lessons", "--limit", "2000000",
                        (dir / "lessons.replay").string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::istringstream lines(read_text(dir / "ktotam-journal.jsonl"));
    const char* sets[] = {"фываолджп", "фываолджпрэ", "фываолджпрэен"};
    int game = 0;
    for (std::string line; std::getline(lines, line); ++game) {
        ASSERT_LT(game, 3) << line;
        EXPECT_TRUE(has(line, "\"ended\":\"won\"")) << line;
        EXPECT_TRUE(has(line, std::string("\"lesson\":\"") + sets[game] + "\"")) << line;
        // Nothing beyond the set came: the characters that join later are not in the line.
        for (const char* later : {"к", "г", "у", "ш", "я"})
            EXPECT_FALSE(has(line, std::string("\"") + later + "\":")) << later << ": " << line;
    }
    EXPECT_EQ(game, 3);
}

// --- Practice -----------------------------------------------------------------------------------

// A journal in which ж, ш and щ went wrong (and ы once in thirty), then five practice games of
// Russian lower-case letters at a fixed start: ж, ш and щ together bring over 30% of the
// visitors, where by chance (3 of 32) they would bring under 10%.
TEST_F(Scenario, PracticeBringsTheThreeHardestInOverAThirdOfTheVisitors) {
    copy_assets();
    std::string journal =
        R"({"version":1,"started":"2025-12-24T09:00:00Z","seconds":60,"mode":1,"caught":35,)"
        R"("missed":5,"wrong":0,"keystrokes_wrong":2,"score":100,"record":false,)"
        R"("ended":"backspace","practice":false,"chars":{)"
        R"("ж":{"shown":1,"caught":0,"missed":1,"reaction_ms":[],"confused":{}},)"
        R"("ш":{"shown":4,"caught":2,"missed":2,"reaction_ms":[700,800],"confused":{}},)"
        R"("щ":{"shown":5,"caught":4,"missed":1,"reaction_ms":[600,600,600,600],)"
        R"("confused":{"ш":2}},)"
        R"("ы":{"shown":30,"caught":29,"missed":1,"reaction_ms":[500],"confused":{}}}})"
        "\n";
    write_file(dir / "ktotam-journal.jsonl", Bytes(journal.begin(), journal.end()));
    std::string text = "wait 4000\nkey Enter\nwait 3000\nkey Enter\nwait 3000\nkey Enter\nbot on\n";
    for (int game = 0; game < 5; ++game)
        text += std::string("wait 3000\nkey 1\nwait 3000\nkey 1\nwait 300000\ntype Ёж\nwait 1000\n"
                            "key Enter\nwait 2000\nkey Space\nwait 2000\nkey ") +
                (game < 4 ? "Д" : "Н") + "\n";
    write_file(dir / "practice.replay", Bytes(text.begin(), text.end()));
    Outcome r = replay({"--dir", dir.string(), "--practice", "--time", "1766655000", "--limit",
                        "3000000", (dir / "practice.replay").string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::istringstream lines(read_text(dir / "ktotam-journal.jsonl"));
    std::string line;
    std::getline(lines, line); // the journal it started from
    long visitors = 0, hardest = 0, games = 0;
    for (; std::getline(lines, line); ++games) {
        EXPECT_TRUE(has(line, "\"practice\":true")) << line;
        // Each character's visitors: "c":{"caught":..,"shown":N} (the keys in their order).
        for (size_t at = line.find("\":{\"caught\":"); at != std::string::npos;
             at = line.find("\":{\"caught\":", at + 1)) {
            std::string c = line.substr(line.rfind('"', at - 1) + 1);
            c.resize(c.find('"'));
            long n = std::atol(line.c_str() + line.find("\"shown\":", at) + 8);
            visitors += n;
            if (c == "ж" || c == "ш" || c == "щ") hardest += n;
        }
    }
    EXPECT_EQ(games, 5);
    EXPECT_EQ(visitors, 5 * 39);
    EXPECT_GE(hardest * 100, 30 * visitors) << hardest << " of " << visitors;
}

} // namespace
