// SPDX-License-Identifier: GPL-3.0-or-later
// The results screen: the score of each mode, the record table and its file, the name entry
// and the play-again question, the screen driven in virtual time.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/results.h"
#include "game/screens.h"
#include "game/state.h"
#include "gfx/cp866.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/unit/case_names.h"
#include "tests/unit/screen_testing.h"
#include "tests/unit/test_support.h"

namespace {

using namespace screens_testing;
using Bytes = std::vector<uint8_t>;

// The table the program starts with, taken before any test changes it.
const std::vector<RecordEntry> defaults(recordTable, recordTable + RECORDS);

void set_entry(int position, const char* name, int16_t score) {
    RecordEntry& e = recordTable[position - 1];
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, name, std::min<size_t>(std::strlen(name), 13));
    e.score = score;
}

// The name as shown: up to its first 0 byte, at most 14 bytes.
std::string name_of(const RecordEntry& e) {
    return {e.name, strnlen(e.name, sizeof e.name)};
}

// The test name of the player at a position: "P1", "P2", ...
std::string player(int position) {
    char name[16];
    std::snprintf(name, sizeof name, "P%d", position);
    return name;
}

bool same_entry(const RecordEntry& a, const RecordEntry& b) {
    return std::memcmp(a.name, b.name, sizeof a.name) == 0 && a.score == b.score;
}

Bytes table_bytes() {
    Bytes out(RECORDS * RECORD_BYTES);
    table_to_bytes(out.data());
    return out;
}

// 13 records "P1".."P13" with the scores 1000, 950, ... 400, as a record file holds them.
Bytes thirteen_records() {
    Bytes b(RECORDS * RECORD_BYTES, 0);
    for (int k = 0; k < RECORDS; ++k) {
        std::string name = player(k + 1);
        std::memcpy(&b[k * RECORD_BYTES], name.data(), name.size());
        auto score = static_cast<uint16_t>(1000 - 50 * k);
        b[k * RECORD_BYTES + 14] = static_cast<uint8_t>(score & 0xFF);
        b[k * RECORD_BYTES + 15] = static_cast<uint8_t>(score >> 8);
    }
    return b;
}

struct ScoreCase {
    uint16_t mode;
    int16_t caught, misses, wrongKeys;
    int16_t score;
};

TEST(ScoreTest, FormulaOfEachModeIn16BitsNeverBelowZero) {
    const ScoreCase cases[] = {
        {3, 39, 0, 0, 1092},       // all caught in the symbols mode
        {1, 2, 3, 0, 0},           // 32 - 66 is negative
        {1, 10, 1, 5, 133},        // 160 - 22 - 5
        {2, 10, 1, 5, 115},        // 140 - 20 - 5
        {3, 10, 1, 5, 245},        // 280 - 30 - 5
        {4, 10, 1, 5, 173},        // 200 - 22 - 5
        {5, 10, 1, 5, 155},        // 180 - 20 - 5
        {4, 39, 0, 0, 780},        //
        {0, 39, 0, 0, 0},          // modes outside 1..5 score nothing
        {6, 39, 0, 0, 0},          //
        {65535, 39, 0, 0, 0},      //
        {1, 0, 100, 32000, 31336}, // -34200 wraps to a positive 16-bit value
        {3, 1200, 0, 0, 0},        // 33600 wraps to a negative one
        {3, 1000, 0, 0, 28000},    // no upper clamp
        {2, 5, 0, 70, 0},          // wrong keys alone take it below 0
    };
    for (const ScoreCase& c : cases)
        EXPECT_EQ(game_score(c.mode, c.caught, c.misses, c.wrongKeys), c.score)
            << "mode " << c.mode << ", " << c.caught << " caught, " << c.misses << " missed, "
            << c.wrongKeys << " wrong";
}

class RecordTableTest : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        std::copy(defaults.begin(), defaults.end(), recordTable);
        dir = scratch_dir();
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    std::string file() const { return dir + "/" + RECORD_FILE; }
};

TEST_F(RecordTableTest, EqualScoreGoesAboveTheOlderOnes) {
    set_entry(1, "A", 100);
    set_entry(2, "B", 90);
    set_entry(3, "C", 90);
    set_entry(4, "D", 80);
    std::vector<RecordEntry> old(recordTable, recordTable + RECORDS);
    ASSERT_TRUE(score_qualifies(90));
    insert_record(90, "new");
    EXPECT_TRUE(same_entry(recordTable[0], old[0]));
    EXPECT_EQ(name_of(recordTable[1]), "new");
    EXPECT_EQ(recordTable[1].score, 90);
    for (int k = 2; k < RECORDS; ++k) EXPECT_TRUE(same_entry(recordTable[k], old[k - 1])) << k;
}

TEST_F(RecordTableTest, ZeroNeverQualifiesAndAnyPositiveScoreTopsTheDefaults) {
    EXPECT_FALSE(score_qualifies(0));
    EXPECT_TRUE(score_qualifies(1));
    insert_record(1, "x");
    EXPECT_EQ(name_of(recordTable[0]), "x");
    EXPECT_EQ(recordTable[0].score, 1);
    for (int k = 1; k < RECORDS; ++k) EXPECT_TRUE(same_entry(recordTable[k], defaults[k - 1])) << k;
}

TEST_F(RecordTableTest, ScoreEqualToTheLastEntersAndPushesItOut) {
    for (int k = 1; k <= RECORDS; ++k)
        set_entry(k, player(k).c_str(), static_cast<int16_t>(140 - 10 * k));
    std::vector<RecordEntry> old(recordTable, recordTable + RECORDS);
    EXPECT_FALSE(score_qualifies(9));
    EXPECT_TRUE(score_qualifies(10));
    EXPECT_TRUE(score_qualifies(11));
    insert_record(10, "new");
    for (int k = 0; k < RECORDS - 1; ++k) EXPECT_TRUE(same_entry(recordTable[k], old[k])) << k;
    EXPECT_EQ(name_of(recordTable[12]), "new");
    EXPECT_EQ(recordTable[12].score, 10);
}

TEST_F(RecordTableTest, LastDropsOutAlsoAmongEqualScores) {
    for (int k = 1; k <= RECORDS; ++k) set_entry(k, player(k).c_str(), 50);
    std::vector<RecordEntry> old(recordTable, recordTable + RECORDS);
    ASSERT_TRUE(score_qualifies(50));
    insert_record(50, "new");
    EXPECT_EQ(name_of(recordTable[0]), "new");
    for (int k = 1; k < RECORDS; ++k) EXPECT_TRUE(same_entry(recordTable[k], old[k - 1])) << k;
}

TEST_F(RecordTableTest, NameIsCopiedUpToItsFirstZeroByte) {
    set_entry(13, "ZZZZZZZZZZZZZ", 0);
    const char field[14] = {'a', 'b', 0, 'c', 'd', '.', '.', '.', '.', '.', '.', '.', '.', 0};
    insert_record(5, field);
    // The bytes behind the copied 0 are still those of the entry the record took over.
    const char want[14] = {'a', 'b', 0, 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 0};
    EXPECT_EQ(std::memcmp(recordTable[0].name, want, 14), 0);
}

TEST_F(RecordTableTest, ShortFileReplacesOnlyWhatItHolds) {
    recordTable[1].score = 77;
    Bytes bytes(20);
    const char name[14] = "Record one";
    std::memcpy(bytes.data(), name, 14);
    bytes[14] = 0x03;
    bytes[15] = 0x02;
    std::memcpy(&bytes[16], "WXYZ", 4);
    table_from_bytes(bytes.data(), bytes.size());
    EXPECT_EQ(std::memcmp(recordTable[0].name, name, 14), 0);
    EXPECT_EQ(recordTable[0].score, 0x0203);
    EXPECT_EQ(std::memcmp(recordTable[1].name, "WXYZ", 4), 0);
    EXPECT_EQ(std::memcmp(recordTable[1].name + 4, defaults[1].name + 4, 10), 0);
    EXPECT_EQ(recordTable[1].score, 77);
    for (int k = 2; k < RECORDS; ++k) EXPECT_TRUE(same_entry(recordTable[k], defaults[k])) << k;
}

TEST_F(RecordTableTest, CutInTheMiddleOfAScoreReplacesItsLowByteOnly) {
    recordTable[0].score = 0x0102;
    Bytes bytes(15, 'q');
    bytes[14] = 0x05;
    table_from_bytes(bytes.data(), bytes.size());
    EXPECT_EQ(recordTable[0].score, 0x0105);
    EXPECT_EQ(name_of(recordTable[0]), std::string(14, 'q'));
}

TEST_F(RecordTableTest, LongFileGivesItsFirst208Bytes) {
    Bytes bytes(300, 0xEE);
    for (size_t i = 0; i < 208; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    write_bytes(file(), bytes);
    read_record_file();
    EXPECT_EQ(table_bytes(), Bytes(bytes.begin(), bytes.begin() + 208));
}

TEST_F(RecordTableTest, NoFileLeavesTheTable) {
    set_entry(3, "kept", 321);
    Bytes before = table_bytes();
    read_record_file();
    EXPECT_EQ(table_bytes(), before);
}

TEST_F(RecordTableTest, SaveWritesThe208BytesLittleEndian) {
    set_entry(1, "first", 0x1234);
    set_entry(13, "last", 0x0A0B);
    save_record_file();
    Bytes saved = read_bytes(file());
    ASSERT_EQ(saved.size(), 208u);
    EXPECT_EQ(saved, table_bytes());
    EXPECT_EQ(std::memcmp(saved.data(), "first\0", 6), 0);
    EXPECT_EQ(saved[14], 0x34);
    EXPECT_EQ(saved[15], 0x12);
    EXPECT_EQ(saved[12 * 16 + 14], 0x0B);
    EXPECT_EQ(saved[12 * 16 + 15], 0x0A);
}

TEST_F(RecordTableTest, SaveThatCannotBeMadeLeavesEverythingAndSaysNothing) {
    namespace fs = std::filesystem;
    const Bytes old = thirteen_records();
    struct Way {
        const char* what;
        std::function<void()> prepare, save;
        std::function<void()> check;
    };
    auto save_with_a_small_file_limit = [] {
        // A disk that fills up: no file may grow past 100 bytes while saving.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 100;
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        save_record_file();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    };
    const Way ways[] = {
        {"a directory in place of the file",
         [&] {
             fs::create_directory(file());
             write_bytes(file() + "/inside", old);
         },
         save_record_file,
         [&] {
             EXPECT_TRUE(fs::is_directory(file()));
             EXPECT_EQ(read_bytes(file() + "/inside"), old);
         }},
        {"a full disk", [&] { write_bytes(file(), old); }, save_with_a_small_file_limit,
         [&] { EXPECT_EQ(read_bytes(file()), old); }},
        {"a FIFO in place of the file", [&] { ASSERT_EQ(mkfifo(file().c_str(), 0644), 0); },
         [] {
             // Opened the plain way, a FIFO would wait for its other end forever.
             EXPECT_EQ(in_child([] { return save_record_file(), std::string(); }, 10), "");
         },
         [&] { EXPECT_TRUE(fs::is_fifo(file())); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        fs::remove_all(file());
        way.prepare();
        set_entry(1, "new", 999);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        way.save();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        way.check();
        // Nothing half-written is left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}

// A FIFO or a directory in place of the record file is passed over like a missing file, at
// once (the time bound: a FIFO opened the plain way would wait forever).
TEST_F(RecordTableTest, ReadingAFifoOrADirectoryLeavesTheTable) {
    set_entry(2, "kept", 222);
    Bytes before = table_bytes();
    ASSERT_EQ(mkfifo(file().c_str(), 0644), 0);
    std::string outcome = in_child(
        [&]() -> std::string {
            read_record_file();
            return table_bytes() == before ? "" : "the table changed";
        },
        10);
    EXPECT_EQ(outcome, "");
    std::filesystem::remove(file());
    std::filesystem::create_directory(file());
    read_record_file();
    EXPECT_EQ(table_bytes(), before);
}

// A record file the player cannot read shows the defaults; saving over it would lose all its
// records, so it is left as it is (run as an unprivileged user: the superuser reads anything).
TEST_F(RecordTableTest, AnUnreadableRecordFileIsNotReplaced) {
    unsigned uid, gid;
    unprivileged_ids(&uid, &gid);
    ASSERT_EQ(chown(dir.c_str(), uid, gid), 0); // the player's own folder: writable
    const Bytes old = thirteen_records();
    write_bytes(file(), old);
    ASSERT_EQ(chown(file().c_str(), uid, gid), 0);
    for (mode_t mode : {0000, 0444}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(file().c_str(), mode), 0);
        Bytes fresh;
        std::string outcome = in_child([&]() -> std::string {
            if (!become_unprivileged()) return "skip: the user cannot be changed";
            read_record_file();
            if (score_qualifies(1)) insert_record(1, "new..........");
            save_record_file();
            return "";
        });
        if (skipped(outcome)) GTEST_SKIP() << outcome;
        EXPECT_EQ(outcome, "");
        struct stat st;
        ASSERT_EQ(stat(file().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
        chmod(file().c_str(), 0600); // so that a test run by the player can look inside
        EXPECT_EQ(read_bytes(file()), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// A record file that is a link: the file it leads to is read and saved, the link stays.
TEST_F(RecordTableTest, ALinkedRecordFileIsReadAndItsTargetSaved) {
    namespace fs = std::filesystem;
    fs::create_directory(dir + "/elsewhere");
    write_bytes(dir + "/elsewhere/records", thirteen_records());
    ASSERT_EQ(symlink("elsewhere/records", file().c_str()), 0);
    read_record_file();
    EXPECT_EQ(table_bytes(), thirteen_records());
    insert_record(2000, "top..........");
    save_record_file();
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(read_bytes(dir + "/elsewhere/records"), table_bytes());
    EXPECT_EQ(std::memcmp(read_bytes(file()).data(), "top..........", 13), 0);
}

// In a folder everyone may write (as /tmp is), another user's link at the record file's name
// is not followed when reading, as the save does not follow it: the table never shows what a
// file the player may read, and the planter may not, holds. The folder owner's link is.
TEST_F(RecordTableTest, AnotherUsersLinkInASharedFolderIsNotRead) {
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser can act as a second user here";
    std::string shared = dir + "/shared";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    std::string secret = dir + "/secret";
    write_bytes(secret, thirteen_records());
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    std::string link = shared + "/" + RECORD_FILE;
    std::string outcome = in_child([&]() -> std::string {
        if (!become_unprivileged()) return "skip: the user cannot be changed";
        return symlink(secret.c_str(), link.c_str()) == 0 ? "" : "skip: no link can be made";
    });
    if (skipped(outcome)) GTEST_SKIP() << outcome;
    ASSERT_EQ(outcome, "");
    ASSERT_EQ(chdir(shared.c_str()), 0);
    Bytes before = table_bytes();
    read_record_file();
    EXPECT_EQ(table_bytes(), before) << "the planted link was read";
    save_record(500, "Mine.........");
    EXPECT_EQ(read_bytes(secret), thirteen_records());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // The same link made by the folder's owner is the player's own doing: it is followed.
    ASSERT_EQ(lchown(link.c_str(), 0, 0), 0);
    read_record_file();
    EXPECT_EQ(table_bytes(), thirteen_records());
}

// A link planted at a name a save might use (the fixed temporary name of earlier versions)
// leads nowhere the save goes: its target stays, the record file is saved all the same.
TEST_F(RecordTableTest, APlantedLinkBesideTheRecordFileIsNotFollowed) {
    namespace fs = std::filesystem;
    std::string victim = dir + "/precious";
    write_bytes(victim, {'k', 'e', 'e', 'p'});
    ASSERT_EQ(symlink(victim.c_str(), (file() + ".new").c_str()), 0);
    write_bytes(file(), thirteen_records());
    read_record_file();
    insert_record(2000, "top..........");
    save_record_file();
    EXPECT_EQ(read_bytes(victim), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(fs::is_symlink(file() + ".new"));
    EXPECT_FALSE(fs::is_symlink(file()));
    EXPECT_EQ(read_bytes(file()), table_bytes());
}

// A table as a record file holds it: the records given entered one after the other into the
// default table, as the games that saved them would have.
Bytes file_of(const std::vector<std::pair<const char*, int16_t>>& entered) {
    std::copy(defaults.begin(), defaults.end(), recordTable);
    for (auto [name, score] : entered) insert_record(score, name);
    return table_bytes();
}

// A record saved after another game changed the file since this one read it: the save builds
// on the file as it is then, so no game's record is lost to another's.
TEST_F(RecordTableTest, ASaveKeepsWhatAnotherGameSavedMeanwhile) {
    // Names as the name field holds them: 13 characters and the 0 byte.
    const char *ONE = "One..........", *TWO = "Two..........", *OLD = "Old..........";
    const Bytes many = thirteen_records(); // P1..P13 with 1000 .. 400
    std::copy(defaults.begin(), defaults.end(), recordTable);
    for (int k = 1; k <= RECORDS; ++k) set_entry(k, player(k).c_str(), 5000);
    const Bytes better = table_bytes();
    const Bytes twoOnTop = file_of({{TWO, 2000}});
    const Bytes shortFile(twoOnTop.begin(), twoOnTop.begin() + RECORD_BYTES);
    struct Case {
        const char* what;
        std::optional<Bytes> whenRead;  // the file as the results screen opened (none: no file)
        std::optional<Bytes> meanwhile; // what another game left in it before the save
        Bytes expected;
    };
    const Case cases[] = {
        {"another game's record on an empty table", std::nullopt, file_of({{TWO, 27}}),
         file_of({{TWO, 27}, {ONE, 450}})},
        {"another game's better record", file_of({{OLD, 30}}), file_of({{OLD, 30}, {TWO, 50}}),
         file_of({{OLD, 30}, {TWO, 50}, {ONE, 450}})},
        {"the file gone meanwhile: the table as read", file_of({{OLD, 30}}), std::nullopt,
         file_of({{OLD, 30}, {ONE, 450}})},
        {"only better records now: the file stays", many, better, better},
        {"a short file meanwhile: only its bytes replace the table as read", many, shortFile,
         [&] {
             std::copy(defaults.begin(), defaults.end(), recordTable);
             table_from_bytes(many.data(), many.size());
             table_from_bytes(shortFile.data(), shortFile.size());
             insert_record(450, ONE);
             return table_bytes();
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file());
        std::copy(defaults.begin(), defaults.end(), recordTable);
        if (c.whenRead) write_bytes(file(), *c.whenRead);
        read_record_file();
        ASSERT_TRUE(score_qualifies(450));
        if (c.meanwhile)
            write_bytes(file(), *c.meanwhile);
        else
            std::filesystem::remove(file());
        save_record(450, ONE);
        EXPECT_EQ(read_bytes(file()), c.expected);
        EXPECT_EQ(table_bytes(), c.expected) << "the table shown is the one saved";
    }
}

// One game alone writes what entering the record into the table it read would give.
TEST_F(RecordTableTest, ASaveAloneWritesTheTableWithTheRecordInserted) {
    for (const Bytes& start : {Bytes{}, thirteen_records(), Bytes(20, 'x')}) {
        std::filesystem::remove(file());
        std::copy(defaults.begin(), defaults.end(), recordTable);
        if (!start.empty()) write_bytes(file(), start);
        read_record_file();
        insert_record(900, "Alone........");
        Bytes expected = table_bytes();
        std::filesystem::remove(file());
        std::copy(defaults.begin(), defaults.end(), recordTable);
        if (!start.empty()) write_bytes(file(), start);
        read_record_file();
        save_record(900, "Alone........");
        EXPECT_EQ(read_bytes(file()), expected) << start.size() << " bytes before";
    }
}

struct LineCase { // NOLINT(clang-analyzer-optin.performance.Padding): the order of a line
    int position;
    std::string name; // 14 bytes, a 0 byte among them or not
    int16_t score;
    std::string line;
};

constexpr auto CAT = cp866("Кот Матроскин");

TEST_F(RecordTableTest, LineShowsAtMost13CharactersRightAligned) {
    const LineCase cases[] = {
        {1, std::string("Masha........\0", 14), 5, " 1 Masha........ @1005"},
        {13, "ABCDEFGHIJKLMN", 1092, "13 ABCDEFGHIJKLM @11092"},
        {2, std::string("ab\0cdefghijkl\0", 14), 0, " 2            ab @1000"},
        {10, std::string("\0xyz.........\0", 14), 28000, "10               @128000"},
        {3, std::string(CAT.c_str(), 13) + '\0', 42, " 3 " + std::string(CAT.c_str()) + " @1042"},
    };
    for (const LineCase& c : cases) {
        ASSERT_EQ(c.name.size(), 14u);
        RecordEntry& e = recordTable[c.position - 1];
        std::memcpy(e.name, c.name.data(), 14);
        e.score = c.score;
        char line[64];
        format_record_line(c.position, line, sizeof line);
        EXPECT_EQ(std::string(line), c.line) << "position " << c.position;
    }
}

// The screen itself, from the fade-in to the answer, with the record file in a scratch
// directory.
class ResultsScreenTest : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        fresh_machine();
        headless_set_limit(600ull * 1000000);
        open_like_the_title();
        dir = scratch_dir();
        ASSERT_EQ(chdir(dir.c_str()), 0);
        std::copy(defaults.begin(), defaults.end(), recordTable);
        gameMode = 1;
        missCount = 0;
        wrongKeyCount = 0;
    }
    void TearDown() override {
        headless_set_observer(nullptr);
        close_program();
    }
    std::string file() const { return dir + "/" + RECORD_FILE; }

    // Runs the screen with the keys typed as it waits; the answer, or -1 - status when the
    // program ended instead.
    static int results(int16_t caught, std::vector<uint16_t> keys,
                       std::function<void(size_t)> atWait = {}, std::function<void()> onCall = {}) {
        start_typing(std::move(keys), std::move(atWait), std::move(onCall));
        int answer = 0;
        int status = status_of([&] { answer = show_results(caught); });
        headless_set_observer(nullptr);
        return status == -1 ? answer : -1 - status;
    }
    static bool palette_black() {
        const uint8_t* dac = headless_dac();
        return std::all_of(dac, dac + PALETTE_BYTES, [](uint8_t v) { return v == 0; });
    }
};

constexpr auto SORRY = cp866("Очень жаль!");
constexpr auto SORRY2 = cp866("Надо было доиграть.");
constexpr auto WELL_DONE = cp866("Поздравляю!");
constexpr auto WELL_DONE2 = cp866("Это славная победа.");

TEST_F(ResultsScreenTest, ThirtyNineCaughtIsAVictoryThirtyEightIsNot) {
    struct Case {
        int16_t caught;
        const char *title, *line, *otherTitle, *otherLine;
    };
    const Case cases[] = {{38, SORRY, SORRY2, WELL_DONE, WELL_DONE2},
                          {39, WELL_DONE, WELL_DONE2, SORRY, SORRY2}};
    missCount = 100; // a score of 0, so the question follows the texts at once
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caught);
        bool looked = false;
        int answer = results(c.caught, {'y'}, [&](size_t i) {
            if (i != 0) return;
            looked = true;
            EXPECT_TRUE(ink_is(c.title, 30, 10, 12));
            EXPECT_TRUE(ink_is(c.line, 8, 20, 12));
            EXPECT_FALSE(ink_is(c.otherTitle, 30, 10, 12));
            EXPECT_FALSE(ink_is(c.otherLine, 8, 20, 12));
            EXPECT_TRUE(ink_is(cp866("Набрано очков:"), 12, 30, 12));
            EXPECT_TRUE(ink_is("0", 130, 30, 11));
            // The question stands below the texts.
            EXPECT_TRUE(ink_is(cp866("Сыграем  еще  раз ?"), 8, 40, 12));
        });
        EXPECT_TRUE(looked);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(keys_typed(), 1u);
    }
}

TEST_F(ResultsScreenTest, FirstRecordWithoutFileCreatesItWithAllThirteen) {
    gameMode = 3;
    bool sawEntry = false, sawTable = false;
    std::vector<uint16_t> keys = {'V', 'o', 'v', 'a', KEYWORD_ENTER, KEYWORD_ESC, 'y'};
    int answer = results(39, keys, [&](size_t i) {
        if (i == 0) {
            sawEntry = true;
            EXPECT_TRUE(ink_is("1092", 130, 30, 11));
            EXPECT_TRUE(ink_is(cp866("А еще Вы попали"), 14, 40, 12));
            EXPECT_TRUE(ink_is(cp866("и нажмите Enter:"), 12, 70, 12));
            EXPECT_TRUE(cells_show(".............", 20, 80, 12, 4));
        }
        if (i == 5) { // the table, waiting for any key
            sawTable = true;
            EXPECT_TRUE(ink_is(" 1 Vova.........", 2, 10, 12));
            EXPECT_TRUE(ink_is("1092", 2 + 8 * 17, 10, 10));
            EXPECT_TRUE(ink_is("13", 2, 142, 12));
            Bytes saved = read_bytes(file());
            ASSERT_EQ(saved.size(), 208u);
            EXPECT_EQ(std::memcmp(saved.data(), "Vova.........\0", 14), 0);
            EXPECT_EQ(saved[14], 1092 & 0xFF);
            EXPECT_EQ(saved[15], 1092 >> 8);
            // The first twelve holders moved down by one.
            for (int k = 1; k < RECORDS; ++k) {
                const RecordEntry& d = defaults[k - 1];
                EXPECT_EQ(std::memcmp(&saved[k * 16], d.name, 14), 0) << k;
                EXPECT_EQ(saved[k * 16 + 14] | saved[k * 16 + 15] << 8, d.score) << k;
            }
        }
    });
    EXPECT_TRUE(sawEntry);
    EXPECT_TRUE(sawTable);
    // Esc after the table went on like any key: no dialog took the "y".
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(keys_typed(), keys.size());
    EXPECT_TRUE(palette_black());
}

struct NameCase {
    const char* what;
    std::vector<uint16_t> keys; // up to and with the Enter
    std::string shown;          // the field on screen before the Enter
    std::string saved;          // the saved name up to its 0 byte
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.what << ": " << c.keys.size() << " keys giving \"" << c.saved << "\"";
}

class NameEntryTest : public ResultsScreenTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameEntryTest, FieldAsShownAndSaved) {
    const NameCase& c = GetParam();
    std::vector<uint16_t> keys = c.keys;
    keys.push_back(' ');
    keys.push_back('y');
    size_t enter = c.keys.size() - 1;
    bool shownChecked = false, savedChecked = false;
    // The cell right of the field's thirteen, as it is before the first key: the field never
    // grows into it.
    auto cell_past_the_field = [] {
        Bytes cell;
        for (int r = 0; r < 8; ++r)
            cell.insert(cell.end(), screen + (80 + r) * SCREEN_WIDTH + 20 + 13 * 8,
                        screen + (80 + r) * SCREEN_WIDTH + 20 + 14 * 8);
        return cell;
    };
    Bytes pastTheField;
    results(10, keys, [&](size_t i) {
        if (i == 0) pastTheField = cell_past_the_field();
        if (i == enter) {
            shownChecked = true;
            EXPECT_TRUE(cells_show(c.shown.c_str(), 20, 80, 12, 4));
            EXPECT_EQ(cell_past_the_field(), pastTheField);
        }
        if (i == enter + 1) {
            savedChecked = true;
            Bytes saved = read_bytes(file());
            ASSERT_EQ(saved.size(), 208u);
            const char* name = reinterpret_cast<const char*>(saved.data());
            EXPECT_EQ(std::string(name, strnlen(name, 14)), c.saved);
            EXPECT_EQ(saved[14] | saved[15] << 8, 160);
        }
    });
    EXPECT_TRUE(shownChecked);
    EXPECT_TRUE(savedChecked);
    EXPECT_EQ(keys_typed(), keys.size());
}

std::vector<uint16_t> letters(char from, char to) {
    std::vector<uint16_t> keys;
    for (char c = from; c <= to; ++c) keys.push_back(static_cast<uint16_t>(c));
    return keys;
}

std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NameEntryTest,
    ::testing::Values(
        NameCase{"Backspace at the first position does nothing",
                 {KEYWORD_BACKSPACE, 'a', KEYWORD_ENTER},
                 "a............",
                 "a............"},
        NameCase{"a fourteenth character is refused",
                 letters('a', 'n') + std::vector<uint16_t>{KEYWORD_ENTER}, "abcdefghijklm",
                 "abcdefghijklm"},
        // Were the fourteenth taken, the Backspace would take it back and leave all thirteen.
        NameCase{"Backspace after fifteen takes back the thirteenth",
                 letters('a', 'o') + std::vector<uint16_t>{KEYWORD_BACKSPACE, KEYWORD_ENTER},
                 "abcdefghijkl.", "abcdefghijkl."},
        NameCase{"Backspace after thirteen turns the thirteenth back into a dot",
                 letters('a', 'm') + std::vector<uint16_t>{KEYWORD_BACKSPACE, KEYWORD_ENTER},
                 "abcdefghijkl.", "abcdefghijkl."},
        NameCase{"a cursor key stores a 0 byte and the name ends there",
                 {'a', 'b', KEYWORD_UP, 'c', KEYWORD_ENTER},
                 "ab...........",
                 "ab"},
        NameCase{"nothing is filtered",
                 {uint16_t{0x9F}, KEYWORD_SPACE, '@', '1', '~', KEYWORD_ENTER},
                 "\x9F @1~........",
                 "\x9F @1~........"}),
    NamedByWhat());

TEST_F(ResultsScreenTest, EscInTheEntryDeclinedKeepsFieldAndPosition) {
    std::vector<uint16_t> keys = {'A', 'B',           KEYWORD_ESC, uint16_t{0xAD},
                                  'C', KEYWORD_ENTER, ' ',         'y'};
    int looked = 0;
    int answer = results(10, keys, [&](size_t i) {
        if (i == 3) { // the dialog waits for its answer
            ++looked;
            EXPECT_TRUE(ink_is(cp866("Закончить игру?"), 110, 70, 12));
        }
        if (i == 4) { // back in the entry, the box gone from over the field's end
            ++looked;
            EXPECT_TRUE(cells_show("AB...........", 20, 80, 12, 4));
        }
        if (i == 6) {
            ++looked;
            EXPECT_EQ(std::memcmp(read_bytes(file()).data(), "ABC..........\0", 14), 0);
        }
    });
    EXPECT_EQ(looked, 3);
    EXPECT_EQ(answer, 0);
}

TEST_F(ResultsScreenTest, RecordFromTheFileTableLandsBelowTheHigherScores) {
    const Bytes old = thirteen_records();
    write_bytes(file(), old);
    gameMode = 3; // 25 caught: 700, the score of P7
    int answer = results(25, {'Z', KEYWORD_ENTER, ' ', uint16_t{0x84}});
    EXPECT_EQ(answer, 1);
    Bytes saved = read_bytes(file());
    ASSERT_EQ(saved.size(), 208u);
    auto record = [](const Bytes& b, int k) {
        return Bytes(b.begin() + k * 16, b.begin() + k * 16 + 16);
    };
    for (int k = 0; k < 6; ++k) EXPECT_EQ(record(saved, k), record(old, k)) << k;
    EXPECT_EQ(std::memcmp(&saved[6 * 16], "Z............\0", 14), 0);
    EXPECT_EQ(saved[6 * 16 + 14] | saved[6 * 16 + 15] << 8, 700);
    for (int k = 7; k < RECORDS; ++k) EXPECT_EQ(record(saved, k), record(old, k - 1)) << k;
}

TEST_F(ResultsScreenTest, ScoreBelowTheTableAsksAtOnceAndLeavesTheFile) {
    const Bytes old = thirteen_records();
    write_bytes(file(), old);
    gameMode = 1; // 10 caught: 160, below the 400 of P13
    int answer = results(10, {'y'}, [](size_t i) {
        if (i == 0) {
            EXPECT_TRUE(ink_is(cp866(" (нажмите Д или Н)"), 8, 50, 12));
        }
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(keys_typed(), 1u);
    EXPECT_EQ(read_bytes(file()), old);
    // The table was read from the file all the same.
    EXPECT_EQ(table_bytes(), old);
}

struct AnswerCase {
    uint16_t key;
    int answer;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << "key " << std::hex << c.key << std::dec << " answering " << c.answer;
}

class PlayAgainTest : public ResultsScreenTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PlayAgainTest, AnswerIsHighlightedThenFadesToBlack) {
    missCount = 100;
    bool yesLit = false, noLit = false;
    int answer = results(0, {GetParam().key}, {}, [&] {
        if (keys_typed() == 1 && headless_current_call() == HeadlessCall::Sleep) {
            yesLit = ink_is(cp866("Да"), 50, 65, 14);
            noLit = ink_is(cp866("Нет"), 90, 65, 14);
        }
    });
    EXPECT_EQ(answer, GetParam().answer);
    EXPECT_EQ(yesLit, answer == 1);
    EXPECT_EQ(noLit, answer == 0);
    EXPECT_TRUE(palette_black());
}

INSTANTIATE_TEST_SUITE_P(Keys, PlayAgainTest,
                         ::testing::Values(AnswerCase{uint16_t{0x84}, 1},
                                           AnswerCase{uint16_t{0xA4}, 1}, AnswerCase{'L', 1},
                                           AnswerCase{'l', 1}, AnswerCase{uint16_t{0x8D}, 0},
                                           AnswerCase{uint16_t{0xAD}, 0}, AnswerCase{'Y', 0},
                                           AnswerCase{'y', 0}),
                         [](const auto& info) {
                             char name[24];
                             std::snprintf(name, sizeof name, "key_%X_%s", unsigned{info.param.key},
                                           info.param.answer ? "yes" : "no");
                             return std::string(name);
                         });

TEST_F(ResultsScreenTest, QuestionIgnoresOtherKeysAndEsc) {
    missCount = 100;
    std::vector<uint16_t> keys = {'N',           'n',        KEYWORD_ESC,   KEYWORD_ENTER,
                                  KEYWORD_SPACE, KEYWORD_UP, uint16_t{0xA4}};
    // Had Esc opened the dialog, the final "д" would have ended the program there.
    EXPECT_EQ(results(0, keys), 1);
    EXPECT_EQ(keys_typed(), keys.size());
}

} // namespace
