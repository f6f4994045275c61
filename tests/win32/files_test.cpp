// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time services' files on Windows: the whole-file save and what it refuses, the
// leftovers of killed saves, folders made for a path written the Windows way, devices in place
// of files, and names beyond ASCII.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "sys/services.h"
#include "tests/scratch.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The scratch folders made so far, removed as the tests end.
struct ScratchFolders {
    std::vector<fs::path> made;
    ~ScratchFolders() {
        for (const fs::path& dir : made) {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    }
};

// A new folder of a random name for every call, made only where nothing of that name was: two
// runs of the tests at once, or a folder an earlier run left, never meet.
fs::path scratch() {
    static ScratchFolders folders;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix = std::string("ktotam-win32-") + info->name();
    fs::path dir = make_scratch_dir(prefix.c_str());
    folders.made.push_back(dir);
    return dir;
}

void write(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// The path as the program names files: UTF-8.
std::string utf8(const fs::path& path) {
    auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

const Bytes OLD(208, 0x11);
const Bytes FRESH = {0x00, 0x0D, 0x0A, 0x1A, 0xFF, 0x42};

} // namespace

// What the save must leave as it was: the old file (or whatever stands in its place) keeps its
// bytes, the save says false, and no temporary file is left.
TEST(WindowsFiles, ASaveThatCannotReadOrWriteTheOldFileLeavesIt) {
    struct Case {
        const char* what;
        std::function<HANDLE(const fs::path&)> prepare; // may hold the file open meanwhile
    };
    const Case cases[] = {
        {"a read-only file",
         [](const fs::path& f) {
             write(f, OLD);
             SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_READONLY);
             return INVALID_HANDLE_VALUE;
         }},
        {"a file another program holds open without sharing",
         [](const fs::path& f) {
             write(f, OLD);
             return CreateFileW(f.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
         }},
        {"a folder in place of the file",
         [](const fs::path& f) {
             fs::create_directory(f);
             write(f / "inside", OLD);
             return INVALID_HANDLE_VALUE;
         }},
    };
    for (const Case& c : cases) {
        fs::path dir = scratch();
        fs::path file = dir / "ZARN1-R.REC";
        HANDLE held = c.prepare(file);
        EXPECT_FALSE(sys_replace_file(utf8(file).c_str(), FRESH.data(), FRESH.size())) << c.what;
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        if (fs::is_directory(file))
            EXPECT_EQ(read(file / "inside"), OLD) << c.what;
        else
            EXPECT_EQ(read(file), OLD) << c.what;
        EXPECT_EQ(names_in(dir), std::set<std::string>{"ZARN1-R.REC"}) << c.what;
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A file another program only reads (sharing reads and writes, as the game's own reader does)
// is replaced, and the reader still sees the old bytes through its handle.
TEST(WindowsFiles, AFileOpenForReadingIsReplaced) {
    fs::path dir = scratch();
    fs::path file = dir / "ZARN1-R.REC";
    write(file, OLD);
    Stream* reader = sys_fopen(utf8(file).c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    bool saved = sys_replace_file(utf8(file).c_str(), FRESH.data(), FRESH.size());
    EXPECT_EQ(sys_getc(reader), 0x11);
    sys_fclose(reader);
    EXPECT_TRUE(saved);
    EXPECT_EQ(read(file), FRESH);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"ZARN1-R.REC"});
}

// Temporary files of saves killed long ago are removed; a recent one may be a save in progress,
// and names that only look alike are not ours.
TEST(WindowsFiles, TheSaveRemovesOnlyTheLeftoversOfKilledSaves) {
    fs::path dir = scratch();
    fs::path file = dir / "records.dat";
    write(file, OLD);
    const char* old = ".records.dat.AbCdEfGh12";
    const char* recent = ".records.dat.ZyXwVuTs98";
    const char* others[] = {".records.dat.short", ".records.dat.AbCdEfGh12x",
                            "records.dat.AbCdEfGh12"};
    write(dir / old, OLD);
    write(dir / recent, OLD);
    for (const char* o : others) write(dir / o, OLD);
    fs::last_write_time(dir / old, fs::file_time_type::clock::now() - std::chrono::hours(2));
    ASSERT_TRUE(sys_replace_file(utf8(file).c_str(), FRESH.data(), FRESH.size()));
    std::set<std::string> expected = {"records.dat", recent};
    for (const char* o : others) expected.insert(o);
    EXPECT_EQ(names_in(dir), expected);
    EXPECT_EQ(read(file), FRESH);
}

// The player's data folder is made from the top down, with the path written in either kind of
// separator and a drive letter in front.
TEST(WindowsFiles, FoldersAreMadeForAPathWithADriveAndEitherSeparator) {
    fs::path dir = fs::absolute(scratch());
    std::string top = utf8(dir);
    ASSERT_EQ(top[1], ':') << top;
    std::string record = top + "\\AppData\\Roaming/ktotam\\ZARN1-R.REC";
    ASSERT_TRUE(sys_make_folders_for(record.c_str()));
    EXPECT_TRUE(fs::is_directory(dir / "AppData" / "Roaming" / "ktotam"));
    ASSERT_TRUE(sys_replace_file(record.c_str(), FRESH.data(), FRESH.size()));
    EXPECT_EQ(read(dir / "AppData" / "Roaming" / "ktotam" / "ZARN1-R.REC"), FRESH);
    // A file where a folder should be cannot be made a folder.
    write(dir / "blocked", OLD);
    EXPECT_FALSE(sys_make_folders_for((top + "\\blocked\\ktotam\\ZARN1-R.REC").c_str()));
    EXPECT_EQ(read(dir / "blocked"), OLD);
}

// A device name is no file: neither read nor written.
TEST(WindowsFiles, DevicesDoNotOpen) {
    for (const char* device : {"NUL", "CON", "\\\\.\\NUL"}) {
        EXPECT_EQ(sys_fopen(device, "rb"), nullptr) << device;
        EXPECT_EQ(sys_fopen(device, "wb"), nullptr) << device;
    }
}

// Names reach the system as UTF-16: a folder of Cyrillic letters holds the file under its own
// name, readable back through the program's streams.
TEST(WindowsFiles, NamesBeyondAsciiAreTheFilesOfThoseNames) {
    fs::path dir = scratch() / L"Игры";
    fs::create_directories(dir);
    std::string name = utf8(dir / L"Рекорды.rec");
    ASSERT_TRUE(sys_replace_file(name.c_str(), FRESH.data(), FRESH.size()));
    EXPECT_EQ(read(dir / L"Рекорды.rec"), FRESH);
    Stream* s = sys_fopen(name.c_str(), "rb");
    ASSERT_NE(s, nullptr);
    uint8_t back[8] = {};
    EXPECT_EQ(sys_fread(back, 1, sizeof back, s), FRESH.size());
    EXPECT_TRUE(sys_feof(s));
    sys_fclose(s);
    EXPECT_EQ(Bytes(back, back + FRESH.size()), FRESH);
}
