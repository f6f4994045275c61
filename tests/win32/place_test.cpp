// SPDX-License-Identifier: GPL-3.0-or-later
// Where the Windows program looks for its art and keeps its record file, with the results
// screen's own reading and saving over the Windows backend: %APPDATA%\ktotam\ when installed,
// the current folder when the game runs from a folder of its own, and a data folder too long
// for a path the system takes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "game/catalogue.h"
#include "game/results.h"
#include "platform/shared/files.h"
#include "platform/utf16.h"
#include "sys/services.h"
#include "tests/scratch.h"
#include "tests/unit/case_names.h"

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) {
    std::ofstream(path) << "x";
}

void set_appdata(const std::optional<std::wstring>& value) {
    SetEnvironmentVariableW(L"APPDATA", value ? value->c_str() : nullptr);
    _wputenv_s(L"APPDATA", value ? value->c_str() : L"");
}

// A scratch folder as the current folder, with an %APPDATA% of the test's choice.
class WindowsPlace : public ::testing::Test {
  protected:
    fs::path root, cwd, appdata;
    fs::path oldCwd;
    std::optional<std::wstring> oldAppdata;

    void SetUp() override {
        root = make_scratch_dir("ktotam-place");
        cwd = root / "cwd";
        appdata = root / "Roaming";
        fs::create_directories(cwd);
        fs::create_directories(appdata);
        oldCwd = fs::current_path();
        if (const wchar_t* old = _wgetenv(L"APPDATA")) oldAppdata = old;
        fs::current_path(cwd);
        files_forget_data_found();
        set_appdata(appdata.wstring());
    }
    void TearDown() override {
        fs::current_path(oldCwd);
        set_appdata(oldAppdata);
        fs::remove_all(root);
    }

    static void look_up_art() {
        char buf[4096];
        sys_data_path(TITLE_ASSET_FILE, buf, sizeof buf);
    }
    // The record path, or "" where there is none.
    static std::string record_path() {
        char buf[4096];
        const char* path = sys_record_path(RECORD_FILE, buf, sizeof buf);
        return path ? path : "";
    }
};

struct PlaceCase {
    const char* what;
    bool artHere;    // the art file lies in the current folder
    bool recordHere; // a record file lies there already
    std::optional<std::wstring> appdata;
    std::string expected;
};

class WindowsPlaceTable : public WindowsPlace, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(WindowsPlaceTable, FollowsTheLayout) {
    const PlaceCase& c = GetParam();
    if (c.artHere) touch(cwd / TITLE_ASSET_FILE);
    if (c.recordHere) touch(cwd / RECORD_FILE);
    set_appdata(c.appdata);
    look_up_art();
    EXPECT_EQ(record_path(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WindowsPlaceTable,
    ::testing::Values(
        PlaceCase{"installed: the roaming data folder", false, false, L"C:\\Users\\p\\Roaming",
                  "C:\\Users\\p\\Roaming\\ktotam\\ZARN1-R.REC"},
        PlaceCase{"a folder beyond ASCII", false, false, L"C:\\Пользователи\\Роман",
                  "C:\\Пользователи\\Роман\\ktotam\\ZARN1-R.REC"},
        PlaceCase{"portable: the art is here", true, false, L"C:\\Roaming", "ZARN1-R.REC"},
        PlaceCase{"portable: a record file is here", false, true, L"C:\\Roaming", "ZARN1-R.REC"},
        PlaceCase{"no APPDATA: the current folder", false, false, std::nullopt, "ZARN1-R.REC"},
        PlaceCase{"an empty APPDATA counts as none", false, false, L"", "ZARN1-R.REC"}),
    NamedByWhat());

TEST_F(WindowsPlace, FirstSaveMakesTheDataFolderAndTheRecordIsReadBackFromThere) {
    look_up_art();
    insert_record(500, "Tester");
    save_record_file();
    fs::path file = appdata / "ktotam" / RECORD_FILE;
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), RECORDS * RECORD_BYTES);
    EXPECT_FALSE(fs::exists(cwd / RECORD_FILE));

    recordTable[0].score = 0;
    read_record_file();
    EXPECT_EQ(recordTable[0].score, 500);
    EXPECT_STREQ(recordTable[0].name, "Tester");
}

// A record path longer than the system's calls take is never cut: no record is kept, one line
// names the folder, and nothing is made.
TEST_F(WindowsPlace, ADataFolderTooLongForTheRecordPathChangesNothing) {
    std::wstring longFolder = appdata.wstring() + L"\\" + std::wstring(240, L'd');
    set_appdata(longFolder);
    look_up_art();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(record_path(), "");
    EXPECT_EQ(record_path(), "") << "asked again";
    save_record_file();
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(std::string(240, 'd') + "\\ktotam is too long a path"), std::string::npos)
        << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
    EXPECT_TRUE(fs::is_empty(appdata));
}

// The art is looked for in the current folder first, then beside the program and in its data
// folder (a build tree); where it is nowhere, the name alone is opened and fails.
TEST_F(WindowsPlace, ArtIsLookedForHereThenBesideTheProgram) {
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    fs::path program = fs::path(self).parent_path();
    char buf[4096];
    ASSERT_NE(sys_data_place(0, buf, sizeof buf), nullptr);
    EXPECT_EQ(fs::u8path(buf), fs::current_path());
    ASSERT_NE(sys_data_place(1, buf, sizeof buf), nullptr);
    EXPECT_EQ(fs::u8path(buf), program);
    ASSERT_NE(sys_data_place(2, buf, sizeof buf), nullptr);
    EXPECT_EQ(fs::u8path(buf), program / "data");
    EXPECT_EQ(sys_data_place(3, buf, sizeof buf), nullptr);

    const char* missing = "KTOTAM-NOWHERE.PIC";
    EXPECT_STREQ(sys_data_path(missing, buf, sizeof buf), missing);
    EXPECT_EQ(record_path(), utf16_to_utf8(appdata.wstring()) + "\\ktotam\\ZARN1-R.REC")
        << "art not found here: not portable";
    touch(cwd / TITLE_ASSET_FILE);
    EXPECT_STREQ(sys_data_path(TITLE_ASSET_FILE, buf, sizeof buf), TITLE_ASSET_FILE);
    EXPECT_EQ(record_path(), RECORD_FILE) << "art found here: portable";
}

} // namespace
