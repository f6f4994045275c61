// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time services' files on POSIX systems: folders, streams and the record save.
#include "sys/services.h"

#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <sys/stat.h>

#include "platform/codepage.h"
#include "platform/platform.h"

bool sys_make_folders_for(const char* path) {
    std::string p = path;
    size_t end = p.rfind('/');
    if (end == std::string::npos || end == 0) return true; // the current or the root folder
    // Each folder from the top down; new ones only for the player (as the XDG base directory
    // rules ask of a data folder).
    for (size_t at = p.find('/', 1); at != std::string::npos && at <= end;
         at = p.find('/', at + 1)) {
        std::string folder = p.substr(0, at);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(p.substr(0, end).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

int open_retrying(const char* name, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

long file_read(intptr_t file, void* bytes, size_t size) {
    for (;;) {
        ssize_t n = ::read(static_cast<int>(file), bytes, size);
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

long file_write(intptr_t file, const void* bytes, size_t size) {
    for (;;) {
        ssize_t n = ::write(static_cast<int>(file), bytes, size);
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

void file_close(intptr_t file) {
    ::close(static_cast<int>(file));
}

Stream* sys_fopen(const char* name, const char* mode) {
    bool writing;
    if (std::strcmp(mode, "rb") == 0)
        writing = false;
    else if (std::strcmp(mode, "wb") == 0)
        writing = true;
    else
        return nullptr;
    // Without O_NONBLOCK, opening a FIFO would wait for its other end forever.
    int flags =
        (writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open_retrying(name, flags, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    Stream* s = stream_over(fd, writing, static_cast<uintmax_t>(st.st_size));
    if (!s) ::close(fd);
    return s;
}

namespace {

constexpr int MAX_LINKS = 40; // as many as the system itself follows

std::string folder_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows name through its symbolic links to the file they lead to, which need not exist.
// A link that the system would refuse to follow (one of another user's links in a sticky
// folder that everyone may write, as protected_symlinks has it) is not followed here either.
bool resolve_links(const std::string& name, std::string& out) {
    std::string path = name;
    for (int hops = 0;; ++hops) {
        struct stat link;
        if (::lstat(path.c_str(), &link) != 0) {
            if (errno != ENOENT) return false;
            break;
        }
        if (!S_ISLNK(link.st_mode)) break;
        if (hops == MAX_LINKS) return false;
        std::string folder = folder_of(path);
        struct stat dir;
        if (::stat(folder.c_str(), &dir) != 0) return false;
        bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
        if (shared && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid) return false;
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return false;
        target.resize(static_cast<size_t>(n));
        if (target[0] != '/') target.insert(0, folder + "/");
        path = target;
    }
    out = path;
    return true;
}

// Temporary files are ".NAME." and ten letters or digits: hidden, beside the file they are
// for, and told apart from everything else in the folder.
constexpr size_t TEMP_TAIL = 10;
constexpr char TEMP_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool is_temp_name(const char* entry, const std::string& prefix) {
    size_t n = std::strlen(entry);
    if (n != prefix.size() + TEMP_TAIL || std::strncmp(entry, prefix.c_str(), prefix.size()) != 0)
        return false;
    for (size_t i = prefix.size(); i < n; ++i)
        if (!std::strchr(TEMP_LETTERS, entry[i])) return false;
    return true;
}

// Removes the temporary files of earlier saves that did not finish: regular files of ours
// whose lock nobody holds (a save in progress holds the lock on its own file).
void remove_stale_temps(int dirfd, const std::string& prefix) {
    int scan = ::dup(dirfd);
    if (scan < 0) return;
    DIR* dir = ::fdopendir(scan);
    if (!dir) {
        ::close(scan);
        return;
    }
    while (dirent* e = ::readdir(dir)) {
        if (!is_temp_name(e->d_name, prefix)) continue;
        struct stat st;
        if (::fstatat(dirfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        int fd = ::openat(dirfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Creates a temporary file of a fresh name with O_EXCL, which never follows a link, so
// nothing planted in the folder can stand in for it.
int create_temp(int dirfd, const std::string& prefix, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint8_t noise[TEMP_TAIL];
        if (::getentropy(noise, sizeof noise) != 0) {
            // Without the system's random source the clock and the process make the name;
            // O_EXCL keeps it safe all the same.
            uint64_t mix = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15u +
                           static_cast<uint64_t>(std::time(nullptr)) +
                           static_cast<uint64_t>(attempt);
            for (uint8_t& b : noise) b = static_cast<uint8_t>(mix >>= 5);
        }
        name = prefix;
        for (uint8_t b : noise) name += TEMP_LETTERS[b % (sizeof TEMP_LETTERS - 1)];
        int fd = ::openat(dirfd, name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST && errno != EINTR) return -1;
    }
    return -1;
}

bool write_all(int fd, const void* bytes, size_t size) {
    auto* p = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool sys_replace_file(const char* name, const void* bytes, size_t size) {
    std::string path;
    if (!resolve_links(name, path)) return false;
    std::string base = base_of(path);
    if (base.empty() || base == "." || base == "..") return false;
    int dirfd = open_retrying(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return false;

    // The old file must be one that "wb" could have opened and that the reader could have
    // read: otherwise the table in memory never held its records.
    bool exists = false;
    struct stat old {};
    int oldfd =
        ::openat(dirfd, base.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (oldfd >= 0) {
        exists = ::fstat(oldfd, &old) == 0 && S_ISREG(old.st_mode);
        ::close(oldfd);
        if (!exists) {
            ::close(dirfd);
            return false;
        }
    } else if (errno != ENOENT) {
        ::close(dirfd);
        return false;
    }

    std::string prefix = "." + base + ".";
    remove_stale_temps(dirfd, prefix);
    std::string temp;
    // A new file gets what "wb" would have given it (0666 less the umask).
    int fd = create_temp(dirfd, prefix, exists ? 0600 : 0666, temp);
    if (fd < 0) {
        ::close(dirfd);
        return false;
    }
    // Held until the file is closed: a save running beside this one leaves the file alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (exists) {
        // The owner and group may not be ours to give (the file then stays ours); the
        // permission bits are.
        [[maybe_unused]] bool given = ::fchown(fd, old.st_uid, old.st_gid) == 0;
        ::fchmod(fd, old.st_mode & 0777);
    }
    // Renamed while still open, so the lock covers the rename too.
    bool ok = write_all(fd, bytes, size) && ::fsync(fd) == 0 &&
              ::renameat(dirfd, temp.c_str(), dirfd, base.c_str()) == 0;
    ::close(fd);
    if (!ok) {
        ::unlinkat(dirfd, temp.c_str(), 0);
    } else {
        // The rename itself reaches the disk with the folder; a folder that cannot be
        // flushed leaves the save made all the same.
        ::fsync(dirfd);
    }
    ::close(dirfd);
    return ok;
}
