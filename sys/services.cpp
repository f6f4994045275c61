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
#include <vector>

#include "platform/codepage.h"
#include "platform/platform.h"

// A POSIX system says the language only through the variables: English when none is set.
bool system_language_is_russian() {
    return false;
}

bool system_program_in_temporary_folder() {
    return false;
}

bool sys_make_folders_for(const char* path) {
    std::string p = path;
    size_t end = p.rfind('/');
    if (end == std::string::npos || end == 0) return true; // the current or the root folder
    // Each folder from the top down; new ones only for the player (as the XDG base directory
    // rules ask of a data folder).
    for (size_t at = p.find('/', 1); at != std::string::npos && at <= end;
         at = p.find('/', at + 1)) {
        std::string folder = p.substr(0, at);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return file_failed(nullptr);
    }
    struct stat st;
    if (stat(p.substr(0, end).c_str(), &st) != 0) return file_failed(nullptr);
    return S_ISDIR(st.st_mode) || file_failed("its folder is a file");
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

intptr_t file_open(const char* name, bool writing, uintmax_t* fileSize) {
    // Without O_NONBLOCK, opening a FIFO would wait for its other end forever.
    // A link is followed here only where the save would follow it too: the program never
    // shows what another user's planted link leads to.
    std::string path;
    int flags = (writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK |
                O_NOCTTY | O_CLOEXEC;
    int fd;
    if (resolve_links(name, path)) {
        fd = open_retrying(path.c_str(), flags, 0666);
    } else if (errno == ENAMETOOLONG) {
        // Too long for the system to look at whole: opened within its folder, never through a
        // link (O_NOFOLLOW), as the save does.
        int dirfd = open_retrying(folder_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirfd < 0) return NO_FILE;
        do fd = ::openat(dirfd, base_of(name).c_str(), flags, 0666);
        while (fd < 0 && errno == EINTR);
        ::close(dirfd);
    } else {
        return NO_FILE;
    }
    if (fd < 0) return NO_FILE;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return NO_FILE;
    }
    *fileSize = static_cast<uintmax_t>(st.st_size);
    return fd;
}

namespace {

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

// How long a temporary file of ours must have lain unchanged before the sweep takes it for a
// killed save's: a save writes its file within moments, and any save that runs beside this
// one while it holds the folder's lock is one of an older build that took no folder lock.
constexpr time_t STALE_SECONDS = 60;

// Removes the temporary files of earlier saves that did not finish: regular files of ours,
// long unchanged, whose lock nobody holds (a save in progress holds the lock on its own file).
void remove_stale_temps(int dirfd, const std::string& prefix) {
    int scan = ::dup(dirfd);
    if (scan < 0) return;
    DIR* dir = ::fdopendir(scan);
    if (!dir) {
        ::close(scan);
        return;
    }
    time_t now = std::time(nullptr);
    while (dirent* e = ::readdir(dir)) {
        if (!is_temp_name(e->d_name, prefix)) continue;
        struct stat st;
        if (::fstatat(dirfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (now - st.st_mtime < STALE_SECONDS) continue;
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

// Reads up to size bytes from the start of fd; -1 when the system refuses.
long read_up_to(int fd, uint8_t* bytes, size_t size) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<long>(got);
}

// The folder's lock: every save, append and rewrite of a file in the folder holds it from
// reading the file to the rename (or the flush of what was added), so that programs writing at
// once follow one another. Another program holding it for long (a hung game, or another user in
// a shared folder) makes the writer give up rather than wait: lockWaitMs bounds the wait.
constexpr long LOCK_PAUSE_NS = 2000000; // 2 ms between tries

bool lock_folder(int dirfd) {
    const long tries = std::max(1L, lockWaitMs * 1000000L / LOCK_PAUSE_NS);
    for (long attempt = 0; attempt < tries; ++attempt) {
        // A signal (EINTR) only makes it try again: nothing is written without the lock.
        if (::flock(dirfd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return file_failed(nullptr);
        timespec pause{0, LOCK_PAUSE_NS};
        ::nanosleep(&pause, nullptr);
    }
    return file_failed(FAILED_LOCKED);
}

// Why an open of a file of ours failed, as file_failed keeps it.
bool open_failed() {
    if (errno == ELOOP) return file_failed(FAILED_LINK);
    if (errno == EISDIR) return file_failed(FAILED_FOLDER);
    if (errno == ENXIO || errno == ENODEV) return file_failed(FAILED_NOT_REGULAR);
    return file_failed(nullptr);
}

// Whether the open file fd is a regular file; says why not otherwise (and closes it).
bool regular_or_close(int fd, struct stat& st) {
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return true;
    bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    return file_failed(folder ? FAILED_FOLDER : FAILED_NOT_REGULAR);
}

// Opens the file base of the folder dirfd, never through a link (the name was resolved before)
// and never waiting for a FIFO's other end. -1 on failure, with why kept.
int open_in(int dirfd, const std::string& base, int flags, struct stat& st, mode_t mode = 0) {
    int fd;
    do
        fd = ::openat(dirfd, base.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                      mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno != ENOENT) open_failed();
        return -1;
    }
    return regular_or_close(fd, st) ? fd : -1;
}

// A new temporary file for base in the folder dirfd, to take its place: with the old file's
// owner and permission bits where exists (old is the old file), what "wb" would have given a
// new one otherwise. -1 on failure, with why kept.
int open_temp(int dirfd, const std::string& base, bool exists, const struct stat& old,
              std::string& temp) {
    std::string prefix = "." + base + ".";
    remove_stale_temps(dirfd, prefix);
    int fd = create_temp(dirfd, prefix, exists ? 0600 : 0666, temp);
    if (fd < 0) {
        file_failed(nullptr);
        return -1;
    }
    // Held until the file is closed: the sweep of a save of an older build, which takes no
    // folder lock, leaves the file alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (exists) {
        // The owner and group may not be ours to give (the file then stays ours); the
        // permission bits are.
        [[maybe_unused]] bool given = ::fchown(fd, old.st_uid, old.st_gid) == 0;
        ::fchmod(fd, old.st_mode & 0777);
    }
    return fd;
}

// Ends the temporary file fd: where ok so far, flushed and renamed over base (the folder
// locked), then the folder flushed; otherwise, or when that fails, removed. Where ok is
// false on the way in, the caller has kept why.
bool close_temp(int dirfd, int fd, const std::string& temp, const std::string& base, bool ok) {
    if (ok && !(::fsync(fd) == 0 && ::renameat(dirfd, temp.c_str(), dirfd, base.c_str()) == 0))
        ok = file_failed(nullptr);
    ::close(fd);
    if (!ok) {
        ::unlinkat(dirfd, temp.c_str(), 0);
    } else {
        // The rename itself reaches the disk with the folder; a folder that cannot be
        // flushed leaves the save made all the same.
        ::fsync(dirfd);
    }
    return ok;
}

// Puts length bytes in the place of base in the folder dirfd (locked): a new temporary file,
// flushed, renamed over the old one; then the folder flushed. old is the old file, where
// exists. On failure the old file stays as it was and no temporary file is left.
bool put_in_place(int dirfd, const std::string& base, bool exists, const struct stat& old,
                  const void* bytes, size_t length) {
    std::string temp;
    int fd = open_temp(dirfd, base, exists, old, temp);
    if (fd < 0) return false;
    bool ok = write_all(fd, bytes, length) || file_failed(nullptr);
    return close_temp(dirfd, fd, temp, base, ok);
}

// The save, in the folder dirfd already locked: base is the file's name there.
bool save_locked(int dirfd, const std::string& base, uint8_t* bytes, size_t size, FileUpdate update,
                 void* context) {
    // The old file must be one that "wb" could have opened and that the reader could have
    // read: otherwise the table in memory never held its records.
    struct stat old {};
    long got = -1;
    int oldfd = open_in(dirfd, base, O_RDWR, old);
    bool exists = oldfd >= 0;
    if (exists) {
        got = read_up_to(oldfd, bytes, size);
        ::close(oldfd);
        if (got < 0) return file_failed(nullptr);
    } else if (errno != ENOENT) {
        return false;
    }
    long length = update(bytes, size, got, context);
    if (length < 0) return true; // the file stays as it is
    if (static_cast<size_t>(length) > size) return file_failed(FAILED_TOO_LONG);
    return put_in_place(dirfd, base, exists, old, bytes, static_cast<size_t>(length));
}

// Adds the bytes at the end of base in the folder dirfd (locked), on a line of their own: one
// write with O_APPEND, then the flush. A write cut short or refused, or a flush that fails, is
// cut back to where the bytes began, so no part of them stays in the file.
bool append_locked(int dirfd, const std::string& base, const void* bytes, size_t size) {
    struct stat st {};
    int fd = open_in(dirfd, base, O_RDWR | O_APPEND | O_CREAT, st, 0666);
    if (fd < 0) return errno == ENOENT ? file_failed(nullptr) : false;
    const off_t start = st.st_size;
    // A file that ends in the middle of a line (a write cut short by an older build, an editor)
    // must not have the new line glued to it.
    char last = '\n';
    if (start > 0 && ::pread(fd, &last, 1, start - 1) != 1) last = '\n';
    std::string whole;
    if (last != '\n') {
        whole.reserve(size + 1);
        whole += '\n';
        whole.append(static_cast<const char*>(bytes), size);
        bytes = whole.data();
        size = whole.size();
    }
    ssize_t n;
    do n = ::write(fd, bytes, size);
    while (n < 0 && errno == EINTR);
    bool ok = n == static_cast<ssize_t>(size) && ::fsync(fd) == 0;
    if (!ok) {
        if (n >= 0 && n != static_cast<ssize_t>(size)) errno = ENOSPC; // a short write
        file_failed(nullptr);
        if (::ftruncate(fd, start) == 0) ::fsync(fd);
    }
    ::close(fd);
    return ok;
}

// The folder of the file name (through its links, as resolve_links follows them) opened, and
// then done(dirfd, base), where base is the file's name in the folder.
template <class Done> bool in_folder(const char* name, Done done) {
    file_failed(FAILED_NONE);
    std::string path;
    if (!resolve_links(name, path)) {
        if (errno != ENAMETOOLONG) return file_failed(FAILED_LINK);
        // Too long for the system to look at whole: the folder is opened and the file is looked
        // at within it, never through a link (O_NOFOLLOW).
        path = name;
    }
    std::string base = base_of(path);
    if (base.empty() || base == "." || base == "..") return file_failed(FAILED_FOLDER);
    int dirfd = open_retrying(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return file_failed(nullptr);
    // Closing the folder lets go of its lock, after the rename and the folder's flush.
    bool ok = done(dirfd, base);
    ::close(dirfd);
    return ok;
}

// The same with the folder locked.
template <class Done> bool in_locked_folder(const char* name, Done done) {
    return in_folder(name, [&](int dirfd, const std::string& base) {
        return lock_folder(dirfd) && done(dirfd, base);
    });
}

} // namespace

const char* file_refusal(const char* name) {
    struct stat st;
    int dirfd = open_retrying(folder_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return errno == ENOENT ? nullptr : FAILED_OTHER;
    int looked = ::fstatat(dirfd, base_of(name).c_str(), &st, AT_SYMLINK_NOFOLLOW);
    ::close(dirfd);
    if (looked != 0) return errno == ENOENT ? nullptr : FAILED_OTHER;
    if (S_ISLNK(st.st_mode)) {
        std::string path;
        if (!resolve_links(name, path)) return FAILED_LINK;
        if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? nullptr : FAILED_OTHER;
    }
    if (S_ISDIR(st.st_mode)) return FAILED_FOLDER;
    if (!S_ISREG(st.st_mode)) return FAILED_NOT_REGULAR;
    return FAILED_OTHER;
}

bool sys_update_file(const char* name, uint8_t* bytes, size_t size, FileUpdate update,
                     void* context) {
    return in_locked_folder(name, [&](int dirfd, const std::string& base) {
        return save_locked(dirfd, base, bytes, size, update, context);
    });
}

bool sys_append_file(const char* name, const void* bytes, size_t size) {
    return in_locked_folder(name, [&](int dirfd, const std::string& base) {
        return append_locked(dirfd, base, bytes, size);
    });
}

bool sys_rewrite_file(
    const char* name,
    const std::function<bool(const std::string& bytes, std::string& out)>& rewrite) {
    return in_locked_folder(name, [&](int dirfd, const std::string& base) {
        // Read under the lock: every append made before is in it, none can come meanwhile.
        struct stat st {};
        int fd = open_in(dirfd, base, O_RDWR, st);
        if (fd < 0) return errno == ENOENT ? file_failed(nullptr) : false;
        std::string bytes;
        char chunk[65536];
        for (;;) {
            long n = file_read(fd, chunk, sizeof chunk);
            if (n < 0) {
                ::close(fd);
                return file_failed(nullptr);
            }
            if (n == 0) break;
            bytes.append(chunk, static_cast<size_t>(n));
        }
        ::close(fd);
        std::string out;
        return rewrite(bytes, out) && put_in_place(dirfd, base, true, st, out.data(), out.size());
    });
}

namespace {

constexpr size_t PIECE_BYTES = 1 << 16;

// Gives the first length bytes of the open file fd to piece, from the first.
bool reread_up_to(int fd, off_t length, const FilePiece& piece) {
    std::vector<char> chunk(PIECE_BYTES);
    for (off_t at = 0; at < length;) {
        size_t want = static_cast<size_t>(std::min<off_t>(length - at, PIECE_BYTES));
        ssize_t n = ::pread(fd, chunk.data(), want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return file_failed(nullptr);
        if (n == 0) return file_failed(FAILED_CHANGED);
        if (!piece(chunk.data(), static_cast<size_t>(n))) return false;
        at += n;
    }
    return true;
}

// Whether the file base in the folder dirfd is still the one opened as old, only grown; what
// it has grown by is then copied from oldfd to the end of the temporary file fd. The folder
// is locked: nothing is appended meanwhile.
bool carry_over_appended(int dirfd, const std::string& base, int oldfd, const struct stat& old,
                         int fd, bool& replaced) {
    struct stat now;
    replaced = ::fstatat(dirfd, base.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
               now.st_dev != old.st_dev || now.st_ino != old.st_ino || now.st_size < old.st_size;
    if (replaced) return file_failed(FAILED_CHANGED);
    if (now.st_size == old.st_size) return true;
    // An append to a file ending in the middle of a line put a line break before its own.
    char last = '\n';
    if (old.st_size > 0 && ::pread(oldfd, &last, 1, old.st_size - 1) != 1)
        return file_failed(nullptr);
    if (last != '\n') return file_failed(FAILED_CHANGED);
    std::vector<char> chunk(PIECE_BYTES);
    for (off_t at = old.st_size; at < now.st_size;) {
        size_t want = static_cast<size_t>(std::min<off_t>(now.st_size - at, PIECE_BYTES));
        ssize_t n = ::pread(oldfd, chunk.data(), want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !write_all(fd, chunk.data(), static_cast<size_t>(n)))
            return file_failed(nullptr);
        at += n;
    }
    return true;
}

// One try of sys_rewrite_file_pieces; replaced tells whether it failed because another program
// replaced the file meanwhile.
bool rewrite_pieces_once(
    const char* name,
    const std::function<bool(const FileReread& reread, const FilePiece& write)>& rewrite,
    bool& replaced) {
    replaced = false;
    return in_folder(name, [&](int dirfd, const std::string& base) {
        struct stat old {};
        int oldfd = open_in(dirfd, base, O_RDWR, old);
        bool ok = false;
        if (oldfd < 0) {
            if (errno == ENOENT) file_failed(nullptr);
        } else {
            std::string temp;
            int fd = open_temp(dirfd, base, true, old, temp);
            if (fd >= 0) {
                // The new file is built without the lock: saves and appends go on meanwhile.
                std::string buffer;
                bool wrote = true;
                auto write = [&](const char* bytes, size_t size) {
                    if (wrote && buffer.size() + size > PIECE_BYTES) {
                        wrote = write_all(fd, buffer.data(), buffer.size()) || file_failed(nullptr);
                        buffer.clear();
                    }
                    if (wrote && size >= PIECE_BYTES)
                        wrote = write_all(fd, bytes, size) || file_failed(nullptr);
                    else if (wrote)
                        buffer.append(bytes, size);
                    return wrote;
                };
                auto reread = [&](const FilePiece& piece) {
                    return reread_up_to(oldfd, old.st_size, piece);
                };
                ok = rewrite(reread, write) && wrote &&
                     (write_all(fd, buffer.data(), buffer.size()) || file_failed(nullptr)) &&
                     (::fsync(fd) == 0 || file_failed(nullptr));
                // Under the lock only what was appended meanwhile is copied and the file renamed.
                ok = ok && lock_folder(dirfd) &&
                     carry_over_appended(dirfd, base, oldfd, old, fd, replaced);
                ok = close_temp(dirfd, fd, temp, base, ok);
            }
            ::close(oldfd);
        }
        return ok;
    });
}

} // namespace

bool sys_rewrite_file_pieces(
    const char* name,
    const std::function<bool(const FileReread& reread, const FilePiece& write)>& rewrite) {
    // A file another program replaced meanwhile (another start's fold) is rewritten again
    // from what it holds now.
    constexpr int TRIES = 3;
    bool replaced = true;
    bool ok = false;
    for (int attempt = 0; attempt < TRIES && replaced && !ok; ++attempt)
        ok = rewrite_pieces_once(name, rewrite, replaced);
    return ok;
}
