// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time services on the files only POSIX systems have: reads the system refuses, FIFOs,
// sockets and folders in place of a file, whole-file replacement meeting links, permission
// bits, read-only folders, other users and a full disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "sys/services.h"
#include "tests/unit/services_support.h"
#include "tests/unit/test_support.h"

namespace {

TEST_F(Services, AReadTheSystemRefusesSetsTheErrorIndicator) {
    // A regular file whose first byte the system refuses to read: the memory of this process
    // at address 0.
    struct stat st;
    if (stat("/proc/self/mem", &st) != 0 || !S_ISREG(st.st_mode))
        GTEST_SKIP() << "no /proc/self/mem here";
    Stream* s = sys_fopen("/proc/self/mem", "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sys_getc(s), -1);
    EXPECT_TRUE(sys_ferror(s));
    EXPECT_FALSE(sys_feof(s));
    uint8_t block[4];
    EXPECT_EQ(sys_fread(block, 1, 4, s), 0u);
    EXPECT_EQ(sys_getw(s), 0xFFFF);
    sys_fclose(s);
}

// Makes a Unix socket at path; false when the system does not let it.
bool make_socket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    bool made = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return made;
}

// A FIFO, a socket or a directory is no file to read or write: opening gives null, at once
// (a FIFO opened the plain way would wait for a writer forever, hence the time bound).
TEST_F(Services, OnlyRegularFilesOpenAndOpeningNeverWaits) {
    std::string dir = scratch_dir();
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("fifo", (dir + "/link-to-fifo").c_str()), 0);
    std::filesystem::create_directory(dir + "/folder");
    bool socketMade = make_socket(dir + "/socket");
    write_bytes(dir + "/plain", {0x42});
    ASSERT_EQ(symlink("plain", (dir + "/link-to-plain").c_str()), 0);
    std::string outcome = in_child(
        [&]() -> std::string {
            std::string wrong;
            for (const char* name : {"fifo", "link-to-fifo", "folder", "socket"}) {
                if (std::string(name) == "socket" && !socketMade) continue;
                for (const char* mode : {"rb", "wb"}) {
                    Stream* s = sys_fopen((dir + "/" + name).c_str(), mode);
                    if (s) wrong += std::string(name) + " opened with " + mode + "; ";
                    sys_fclose(s);
                }
            }
            for (const char* name : {"plain", "link-to-plain"}) {
                Stream* s = sys_fopen((dir + "/" + name).c_str(), "rb");
                if (!s || sys_getc(s) != 0x42) wrong += std::string(name) + " not read; ";
                sys_fclose(s);
            }
            return wrong;
        },
        10);
    EXPECT_EQ(outcome, "");
    struct stat st;
    ASSERT_EQ(lstat((dir + "/fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Services, ReplaceFileLeavesTheOldFileWhenItCannotWrite) {
    std::string dir = scratch_dir();
    std::string path = dir + "/records.dat";
    const std::vector<uint8_t> old = {1, 2, 3, 4};
    write_bytes(path, old);
    const uint8_t fresh[] = {9, 9};

    // The name itself is a directory: it cannot be replaced and no temporary file stays.
    std::string sub = dir + "/sub";
    std::filesystem::create_directory(sub);
    write_bytes(sub + "/inside", {7});
    EXPECT_FALSE(sys_replace_file(sub.c_str(), fresh, sizeof fresh));
    EXPECT_TRUE(std::filesystem::is_directory(sub));
    EXPECT_EQ(read_bytes(sub + "/inside"), std::vector<uint8_t>{7});

    // The name is a FIFO or a socket: no file to replace, and nothing waits for the FIFO.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    bool socketMade = make_socket(dir + "/socket");
    std::string outcome = in_child(
        [&]() -> std::string {
            std::string wrong;
            if (sys_replace_file((dir + "/fifo").c_str(), fresh, sizeof fresh))
                wrong += "the FIFO was replaced; ";
            if (socketMade && sys_replace_file((dir + "/socket").c_str(), fresh, sizeof fresh))
                wrong += "the socket was replaced; ";
            return wrong;
        },
        10);
    EXPECT_EQ(outcome, "");
    EXPECT_TRUE(std::filesystem::is_fifo(dir + "/fifo"));

    // The directory does not exist; the name is empty or a folder's.
    EXPECT_FALSE(sys_replace_file((dir + "/none/records.dat").c_str(), fresh, sizeof fresh));
    EXPECT_FALSE(sys_replace_file("", fresh, sizeof fresh));
    EXPECT_FALSE(sys_replace_file((dir + "/").c_str(), fresh, sizeof fresh));
    EXPECT_EQ(read_bytes(path), old);
    // Nothing was left behind by any of them.
    std::set<std::string> names = {"records.dat", "sub", "fifo"};
    if (socketMade) names.insert("socket");
    for (auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_TRUE(names.count(e.path().filename())) << e.path();
}

TEST_F(Services, ReplaceFileLeavesTheOldFileInAReadOnlyDirectory) {
    std::string dir = scratch_dir() + "/locked";
    std::filesystem::create_directory(dir);
    std::string path = dir + "/records.dat";
    const std::vector<uint8_t> old = {1, 2, 3, 4};
    write_bytes(path, old);
    unsigned uid, gid;
    unprivileged_ids(&uid, &gid);
    ASSERT_EQ(chown(dir.c_str(), uid, gid), 0);
    ASSERT_EQ(chown(path.c_str(), uid, gid), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    std::string outcome = in_child([&]() -> std::string {
        if (!become_unprivileged()) return "skip: the user cannot be changed";
        const uint8_t fresh[] = {9, 9};
        return sys_replace_file(path.c_str(), fresh, sizeof fresh) ? "replaced" : "";
    });
    chmod(dir.c_str(), 0755);
    if (skipped(outcome)) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(read_bytes(path), old);
}

// Names the scratch directory holds, apart from those given.
std::set<std::string> others_in(const std::string& dir, const std::set<std::string>& known) {
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename();
        if (!known.count(name)) names.insert(name);
    }
    return names;
}

bool is_link_to(const std::string& link, const std::string& target) {
    std::error_code ec;
    return std::filesystem::is_symlink(link, ec) &&
           std::filesystem::read_symlink(link, ec) == target;
}

// Links planted at every name a save could be thought to use (the fixed names of other
// programs, and the names of this one's temporary files) lead to a file the player owns: the
// save leaves the file and the links as they are.
TEST_F(Services, ReplaceFileNeverFollowsAPlantedLink) {
    std::string dir = scratch_dir();
    std::string victim = dir + "/victim";
    const std::vector<uint8_t> precious = {'k', 'e', 'e', 'p'};
    write_bytes(victim, precious);
    std::string path = dir + "/records.dat";
    write_bytes(path, {1, 2, 3});
    const char* planted[] = {
        "records.dat.new",  "records.dat.tmp",         "records.dat~",
        ".records.dat.new", ".records.dat.AAAAAAAAAA", ".records.dat.0123456789"};
    for (const char* name : planted)
        ASSERT_EQ(symlink(victim.c_str(), (dir + "/" + name).c_str()), 0);
    ASSERT_EQ(symlink((dir + "/never-made").c_str(), (dir + "/.records.dat.ZZZZZZZZZZ").c_str()),
              0);
    const std::vector<uint8_t> fresh = {9, 8, 7, 6, 5};
    for (int round = 0; round < 20; ++round)
        ASSERT_TRUE(sys_replace_file(path.c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(read_bytes(path), fresh);
    EXPECT_EQ(read_bytes(victim), precious);
    for (const char* name : planted) EXPECT_TRUE(is_link_to(dir + "/" + name, victim)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir + "/never-made"));
}

TEST_F(Services, ReplaceFileRemovesTheTemporaryFilesOfKilledSaves) {
    std::string dir = scratch_dir();
    std::string path = dir + "/records.dat";
    write_bytes(path, {1, 2, 3});
    // What killed saves leave: hidden files of the name, a dot and ten letters or digits.
    for (const char* name : {".records.dat.ABCDEFGHIJ", ".records.dat.0123456789"})
        write_bytes(dir + "/" + name, {1, 2});
    // Not theirs: other names, another user's file, the file of a save still running, and one
    // written moments ago (a save at work that has not locked it yet).
    const std::set<std::string> kept = {".records.dat.ABCDEFGHI",  ".records.dat.ABCDEFGHIJK",
                                        ".records.dat.ABCDEFGHI-", ".records.da.ABCDEFGHIJ",
                                        "records.dat.ABCDEFGHIJ",  ".records.dat.RUNNINGNOW",
                                        ".records.dat.SOMEONEXYZ"};
    for (const std::string& name : kept)
        write_bytes((std::filesystem::path(dir) / name).string(), {3});
    // All of them as old as a killed save's leftovers, but for the one just written.
    auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (auto& e : std::filesystem::directory_iterator(dir))
        std::filesystem::last_write_time(e.path(), hourAgo);
    write_bytes(dir + "/.records.dat.JUSTNOW123", {4});
    std::set<std::string> expectKept = kept;
    expectKept.insert(".records.dat.JUSTNOW123");
    int running = open((dir + "/.records.dat.RUNNINGNOW").c_str(), O_RDONLY);
    ASSERT_GE(running, 0);
    ASSERT_EQ(flock(running, LOCK_EX), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown((dir + "/.records.dat.SOMEONEXYZ").c_str(), 65534, 65534), 0);
    } else {
        expectKept.erase(".records.dat.SOMEONEXYZ"); // no other user's file can be made
        unlink((dir + "/.records.dat.SOMEONEXYZ").c_str());
    }
    const uint8_t fresh[] = {9};
    EXPECT_TRUE(sys_replace_file(path.c_str(), fresh, sizeof fresh));
    close(running);
    EXPECT_EQ(others_in(dir, {"records.dat"}), expectKept);
    EXPECT_EQ(read_bytes(path), std::vector<uint8_t>{9});
}

TEST_F(Services, ReplaceFileThroughASymlinkReplacesItsTarget) {
    namespace fs = std::filesystem;
    std::string dir = scratch_dir();
    fs::create_directories(dir + "/store/deep");
    fs::create_directories(dir + "/game");
    std::string target = dir + "/store/deep/real.dat";
    write_bytes(target, {1, 2, 3});
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // A chain: game/records.dat -> ../store/hop -> deep/real.dat, both links relative.
    ASSERT_EQ(symlink("deep/real.dat", (dir + "/store/hop").c_str()), 0);
    ASSERT_EQ(symlink("../store/hop", (dir + "/game/records.dat").c_str()), 0);
    const std::vector<uint8_t> fresh = {4, 5, 6, 7};
    ASSERT_TRUE(sys_replace_file((dir + "/game/records.dat").c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(read_bytes(target), fresh);
    EXPECT_TRUE(is_link_to(dir + "/game/records.dat", "../store/hop"));
    EXPECT_TRUE(is_link_to(dir + "/store/hop", "deep/real.dat"));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(others_in(dir + "/store/deep", {"real.dat"}), std::set<std::string>{});
    EXPECT_EQ(others_in(dir + "/game", {"records.dat"}), std::set<std::string>{});

    // A link to a file not yet made: the file is made where the link leads.
    ASSERT_EQ(symlink("store/first.dat", (dir + "/first-link").c_str()), 0);
    ASSERT_TRUE(sys_replace_file((dir + "/first-link").c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(read_bytes(dir + "/store/first.dat"), fresh);
    EXPECT_TRUE(is_link_to(dir + "/first-link", "store/first.dat"));

    // A loop of links leads nowhere.
    ASSERT_EQ(symlink("loop-b", (dir + "/loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", (dir + "/loop-b").c_str()), 0);
    EXPECT_FALSE(sys_replace_file((dir + "/loop-a").c_str(), fresh.data(), fresh.size()));
    EXPECT_TRUE(is_link_to(dir + "/loop-a", "loop-b"));
}

TEST_F(Services, ReplaceFileKeepsThePermissionBits) {
    namespace fs = std::filesystem;
    std::string dir = scratch_dir();
    const uint8_t fresh[] = {1};
    for (mode_t mode : {0600, 0640, 0604, 0666, 0700}) {
        std::string path = dir + "/records-" + std::to_string(mode) + ".dat";
        write_bytes(path, {0});
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(sys_replace_file(path.c_str(), fresh, sizeof fresh));
        EXPECT_EQ(fs::status(path).permissions(), fs::perms(mode)) << std::oct << mode;
    }
    // A new file gets what creating it the plain way would: 0666 less the umask.
    mode_t umaskBefore = umask(027);
    bool made = sys_replace_file((dir + "/new.dat").c_str(), fresh, sizeof fresh);
    umask(umaskBefore);
    ASSERT_TRUE(made);
    EXPECT_EQ(fs::status(dir + "/new.dat").permissions(), fs::perms(0640));
}

// A record file the player cannot read (the table then never held its records) or cannot
// write stays as it is, in a folder where the player could replace it: run as an unprivileged
// user, since the superuser reads and writes anything.
TEST_F(Services, ReplaceFileLeavesAFileItCannotReadOrWrite) {
    namespace fs = std::filesystem;
    std::string dir = scratch_dir() + "/player";
    fs::create_directory(dir);
    unsigned uid, gid;
    unprivileged_ids(&uid, &gid);
    ASSERT_EQ(chown(dir.c_str(), uid, gid), 0);
    const std::vector<uint8_t> old = thirteen_like();
    const struct {
        const char* name;
        mode_t mode;
        bool replaced;
    } files[] = {{"unreadable", 0000, false},
                 {"read-only", 0444, false},
                 {"write-only", 0200, false},
                 {"ordinary", 0644, true}};
    for (const auto& f : files) {
        std::string path = dir + "/" + f.name;
        write_bytes(path, old);
        ASSERT_EQ(chown(path.c_str(), uid, gid), 0);
        ASSERT_EQ(chmod(path.c_str(), f.mode), 0);
    }
    const uint8_t fresh[] = {9, 9, 9};
    std::string outcome = in_child([&]() -> std::string {
        if (!become_unprivileged()) return "skip: the user cannot be changed";
        std::string wrong;
        for (const auto& f : files)
            if (sys_replace_file((dir + "/" + f.name).c_str(), fresh, sizeof fresh) != f.replaced)
                wrong += std::string(f.name) + (f.replaced ? " not replaced; " : " replaced; ");
        return wrong;
    });
    if (skipped(outcome)) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "");
    for (const auto& f : files) {
        std::string path = dir + "/" + f.name;
        EXPECT_EQ(fs::status(path).permissions(), fs::perms(f.mode)) << f.name;
        chmod(path.c_str(), 0600); // so that a test run by the player can look inside
        EXPECT_EQ(read_bytes(path), f.replaced ? std::vector<uint8_t>(fresh, fresh + 3) : old)
            << f.name;
    }
    EXPECT_EQ(others_in(dir, {"unreadable", "read-only", "write-only", "ordinary"}),
              std::set<std::string>{});
}

// Another user's link in a folder everyone may write (as /tmp is) is not followed, as the
// system refuses to follow it when opening.
TEST_F(Services, ReplaceFileDoesNotFollowAnotherUsersLinkInASharedFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make another user's link";
    std::string dir = scratch_dir();
    std::string shared = dir + "/shared";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    std::string victim = dir + "/victim";
    write_bytes(victim, {'k', 'e', 'e', 'p'});
    std::string link = shared + "/records.dat";
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    const uint8_t fresh[] = {9};
    EXPECT_FALSE(sys_replace_file(link.c_str(), fresh, sizeof fresh));
    EXPECT_EQ(read_bytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(is_link_to(link, victim));
    // The same link of the folder's owner is followed.
    ASSERT_EQ(lchown(link.c_str(), 0, 0), 0);
    EXPECT_TRUE(sys_replace_file(link.c_str(), fresh, sizeof fresh));
    EXPECT_EQ(read_bytes(victim), std::vector<uint8_t>{9});
}

TEST_F(Services, ReplaceFileOnAFullDiskLeavesTheOldFile) {
    std::string dir = scratch_dir() + "/disk";
    std::filesystem::create_directory(dir);
    const std::vector<uint8_t> old = thirteen_like();
    std::string outcome = in_child([&]() -> std::string {
        std::string why = mount_small_disk(dir);
        if (!why.empty()) return why;
        std::string path = dir + "/records.dat";
        write_bytes(path, old);
        // Fill the disk up.
        int filler = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        std::vector<uint8_t> block(4096, 0xEE);
        while (write(filler, block.data(), block.size()) > 0) {
        }
        while (write(filler, block.data(), 1) > 0) {
        }
        close(filler);
        std::vector<uint8_t> fresh(208, 0x42);
        std::string wrong;
        if (sys_replace_file(path.c_str(), fresh.data(), fresh.size()))
            wrong += "saved on a full disk; ";
        if (read_bytes(path) != old) wrong += "the old file changed; ";
        if (others_in(dir, {"records.dat", "filler"}) != std::set<std::string>{})
            wrong += "a temporary file stayed; ";
        // With room again the same save is made.
        unlink((dir + "/filler").c_str());
        if (!sys_replace_file(path.c_str(), fresh.data(), fresh.size()) ||
            read_bytes(path) != fresh)
            wrong += "not saved with room again; ";
        return wrong;
    });
    if (skipped(outcome)) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "");
}

} // namespace
