// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window program keeps its record file, with the results screen's own reading and
// saving over the window backend: the portable layout (the current directory, when the game
// runs from a folder of its own), the player's data folder otherwise, and a current directory
// the player cannot write in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "game/catalogue.h"
#include "game/results.h"
#include "platform/sdl/sdl_testing.h"
#include "sys/services.h"
#include "tests/scratch.h"
#include "tests/unit/case_names.h"

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) {
    std::ofstream(path) << "x";
}

// A scratch folder as the current directory, with HOME and XDG_DATA_HOME of the test's choice.
class RecordPlace : public ::testing::Test {
  protected:
    fs::path root, cwd, home;
    std::string oldCwd;

    void SetUp() override {
        std::string work = make_scratch_dir("ktotam-place");
        root = work;
        cwd = root / "cwd";
        home = root / "home";
        fs::create_directories(cwd);
        fs::create_directories(home);
        oldCwd = fs::current_path();
        fs::current_path(cwd);
        sdl_test_forget_data_found();
        environment(home.string(), std::nullopt);
    }
    void TearDown() override {
        fs::current_path(oldCwd);
        fs::permissions(cwd, fs::perms::owner_all);
        fs::remove_all(root);
    }

    static void environment(std::optional<std::string> homeDir,
                            std::optional<std::string> xdgDataHome) {
        if (homeDir)
            setenv("HOME", homeDir->c_str(), 1);
        else
            unsetenv("HOME");
        if (xdgDataHome)
            setenv("XDG_DATA_HOME", xdgDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    static std::string record_path() {
        char buf[4096];
        return sys_record_path(RECORD_FILE, buf, sizeof buf);
    }
    // The record path, or "" where there is none.
    static std::string record_path_or_none() {
        char buf[4096];
        const char* path = sys_record_path(RECORD_FILE, buf, sizeof buf);
        return path ? path : "";
    }

    // The art file looked up as the game does before it shows anything.
    static void look_up_art() {
        char buf[4096];
        sys_data_path(TITLE_ASSET_FILE, buf, sizeof buf);
    }

    // A new record entered and saved as the results screen does it.
    static void save_a_record() {
        insert_record(500, "Tester");
        save_record_file();
    }
};

struct PlaceCase {
    const char* what;
    bool artHere;    // the art files lie in the current directory
    bool recordHere; // a record file lies there already
    std::optional<std::string> home;
    std::optional<std::string> xdg;
    std::string expected; // relative: in the current directory
};

class RecordPlaceTable : public RecordPlace, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(RecordPlaceTable, FollowsTheLayout) {
    const PlaceCase& c = GetParam();
    if (c.artHere) touch(cwd / TITLE_ASSET_FILE);
    if (c.recordHere) touch(cwd / RECORD_FILE);
    environment(c.home, c.xdg);
    look_up_art();
    EXPECT_EQ(record_path(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RecordPlaceTable,
    ::testing::Values(
        PlaceCase{"installed: the data folder", false, false, "/h", "/x/data",
                  "/x/data/ktotam/ZARN1-R.REC"},
        PlaceCase{"no XDG_DATA_HOME: ~/.local/share", false, false, "/h", std::nullopt,
                  "/h/.local/share/ktotam/ZARN1-R.REC"},
        PlaceCase{"an empty XDG_DATA_HOME counts as none", false, false, "/h", "",
                  "/h/.local/share/ktotam/ZARN1-R.REC"},
        PlaceCase{"a relative XDG_DATA_HOME counts as none", false, false, "/h", "rel/data",
                  "/h/.local/share/ktotam/ZARN1-R.REC"},
        PlaceCase{"portable: the art files are here", true, false, "/h", "/x/data", "ZARN1-R.REC"},
        PlaceCase{"portable: a record file is here", false, true, "/h", "/x/data", "ZARN1-R.REC"},
        PlaceCase{"no data folder known: the current directory", false, false, std::nullopt,
                  std::nullopt, "ZARN1-R.REC"}),
    NamedByWhat());

TEST_F(RecordPlace, FirstSaveMakesTheDataFolderAndTheRecordIsReadBackFromThere) {
    fs::path data = root / "new" / "data";
    environment(home.string(), data.string());
    look_up_art();
    save_a_record();
    fs::path file = data / "ktotam" / RECORD_FILE;
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), RECORDS * RECORD_BYTES);
    EXPECT_EQ(fs::status(data / "ktotam").permissions() & fs::perms::all, fs::perms::owner_all)
        << "a new data folder is the player's own";
    EXPECT_FALSE(fs::exists(cwd / RECORD_FILE));

    recordTable[0].score = 0;
    read_record_file();
    EXPECT_EQ(recordTable[0].score, 500);
    EXPECT_STREQ(recordTable[0].name, "Tester");
}

TEST_F(RecordPlace, PortableLayoutKeepsTheRecordBesideTheArt) {
    touch(cwd / TITLE_ASSET_FILE);
    environment(home.string(), std::nullopt);
    look_up_art();
    save_a_record();
    EXPECT_EQ(fs::file_size(cwd / RECORD_FILE), RECORDS * RECORD_BYTES);
    EXPECT_FALSE(fs::exists(home / ".local")) << "nothing goes to the data folder";
}

TEST_F(RecordPlace, DataFolderThatCannotBeMadeLosesNothingElse) {
    touch(root / "file");
    environment(home.string(), (root / "file" / "data").string());
    look_up_art();
    save_a_record(); // passed over silently, as any record file that cannot be written
    EXPECT_FALSE(fs::exists(cwd / RECORD_FILE));
    EXPECT_EQ(fs::file_size(root / "file"), 1u);
}

// A folder of the game's that the player cannot write in: the portable layout would show a
// new record and never keep it, so the record goes to the data folder. Root writes anywhere,
// so as root the check runs as the user nobody.
TEST_F(RecordPlace, UnwritableCurrentDirectoryKeepsTheRecordInTheDataFolder) {
    fs::path data = root / "data";
    fs::create_directories(data);
    touch(cwd / TITLE_ASSET_FILE);
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(data, fs::perms::all);
    fs::permissions(cwd, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0) std::_Exit(10);
            if (access(".", W_OK) == 0) std::_Exit(11);
            environment(home.string(), data.string());
            look_up_art();
            save_a_record();
            std::error_code error;
            bool kept =
                fs::file_size(data / "ktotam" / RECORD_FILE, error) == RECORDS * RECORD_BYTES;
            std::_Exit(kept ? 0 : 12);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DataPlaces, StartWithTheCurrentDirectoryAndEndWithTheInstalledData) {
    char buf[4096];
    ASSERT_NE(sys_data_place(0, buf, sizeof buf), nullptr);
    EXPECT_EQ(std::string(buf), fs::current_path().string());
    int n = 1;
    std::string last;
    while (sys_data_place(n, buf, sizeof buf)) last = buf, ++n;
    EXPECT_EQ(last, KTOTAM_INSTALL_DATA_DIR);
    EXPECT_EQ(sys_data_place(-1, buf, sizeof buf), nullptr);
}

// A path of exactly length characters under root, of folders of 200 characters: all its
// folders made, so that a save cutting the record file's path short would find a place.
fs::path long_path(const fs::path& root, size_t length) {
    std::string path = root.string();
    while (path.size() + 1 + 200 < length) path += "/" + std::string(200, 'd');
    path += "/" + std::string(length - path.size() - 1, 'e');
    fs::create_directories(fs::path(path).parent_path());
    return path;
}

// Every file and folder under root with its contents.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> all;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        std::ifstream in(e.path(), std::ios::binary);
        all[e.path().string()] = e.is_regular_file()
                                     ? std::string(std::istreambuf_iterator<char>(in), {})
                                     : std::string("folder");
    }
    return all;
}

// A data folder whose record file's path is longer than the system takes is never cut to fit:
// no record is kept, one line names the folder, and nothing changes anywhere.
TEST_F(RecordPlace, ADataFolderTooLongForTheRecordPathChangesNothing) {
    const struct {
        const char* what;
        size_t length;
        bool aFile; // the data folder's own path is an existing file
    } cases[] = {{"4095 characters", 4095, false},
                 {"4097 characters", 4097, false},
                 {"4095 characters ending in an existing file", 4095, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path longRoot = root / ("long" + std::to_string(n++));
        fs::path data = long_path(longRoot, c.length);
        if (c.aFile) std::ofstream(data) << "precious";
        environment(home.string(), data.string());
        look_up_art();
        auto before = tree(root);
        ::testing::internal::CaptureStderr();
        read_record_file();
        save_a_record();
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(tree(root), before);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(data.string() + "/ktotam"), std::string::npos) << said;
        EXPECT_EQ(record_path_or_none(), "") << "no path is given";
    }
}

} // namespace
