// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time services' files on Windows: folders, streams and the record save, with the same
// guarantees as on POSIX systems. Names are UTF-8, as everywhere in the program, and reach the
// system as UTF-16.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "files.h"
#include "platform/utf16.h"
#include "sys/services.h"

namespace {

bool is_separator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

// The folder part of a path ("." when it has none) and the name in it.
std::wstring folder_of(const std::wstring& path) {
    size_t at = path.find_last_of(L"/\\");
    if (at == std::wstring::npos) return L".";
    if (at == 0 || (at == 2 && path[1] == L':')) return path.substr(0, at + 1);
    return path.substr(0, at);
}

std::wstring base_of(const std::wstring& path) {
    size_t at = path.find_last_of(L"/\\");
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

bool is_folder(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// A regular file on a disk: not a folder, a device (CON, NUL, COM1) or a pipe.
bool is_disk_file(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

intptr_t as_file(HANDLE h) {
    return reinterpret_cast<intptr_t>(h);
}

HANDLE as_handle(intptr_t file) {
    return reinterpret_cast<HANDLE>(file);
}

} // namespace

// The language of Windows's menus and dialogs for this user.
bool system_language_is_russian() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN;
}

bool system_program_in_temporary_folder() {
    std::wstring program(32768, L'\0'), temp(MAX_PATH + 1, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    DWORD t = GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
    if (n == 0 || n >= program.size() || t == 0 || t > MAX_PATH) return false;
    program.resize(n);
    temp.resize(t);
    // Both as long names: %TEMP% may be given in the short form (C:\Users\ABCDEF~1\...).
    for (std::wstring* path : {&program, &temp}) {
        std::wstring full(32768, L'\0');
        DWORD got = GetLongPathNameW(path->c_str(), full.data(), static_cast<DWORD>(full.size()));
        if (got > 0 && got < full.size()) *path = full.substr(0, got);
        CharLowerBuffW(path->data(), static_cast<DWORD>(path->size()));
    }
    return program.size() > temp.size() && program.compare(0, temp.size(), temp) == 0;
}

bool sys_make_folders_for(const char* path) {
    std::wstring p = utf8_to_utf16<std::wstring>(path);
    size_t end = p.find_last_of(L"/\\");
    if (end == std::wstring::npos || end == 0) return true; // the current or the root folder
    // Each folder from the top down; a drive ("C:") or a share's root is never made.
    for (size_t at = 1; at <= end; ++at) {
        if (!is_separator(p[at])) continue;
        std::wstring folder = p.substr(0, at);
        if (folder.back() == L':' || is_folder(folder)) continue;
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return file_failed(FAILED_OTHER);
    }
    return is_folder(p.substr(0, end)) || file_failed("its folder is a file");
}

long file_read(intptr_t file, void* bytes, size_t size) {
    DWORD got = 0;
    DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!ReadFile(as_handle(file), bytes, want, &got, nullptr)) return -1;
    return static_cast<long>(got);
}

long file_write(intptr_t file, const void* bytes, size_t size) {
    DWORD done = 0;
    DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!WriteFile(as_handle(file), bytes, want, &done, nullptr)) return -1;
    return static_cast<long>(done);
}

void file_close(intptr_t file) {
    CloseHandle(as_handle(file));
}

intptr_t file_open(const char* name, bool writing, uintmax_t* fileSize) {
    HANDLE h = CreateFileW(
        utf8_to_utf16<std::wstring>(name).c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
        FILE_SHARE_READ | (writing ? 0 : FILE_SHARE_WRITE | FILE_SHARE_DELETE), nullptr,
        writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return NO_FILE;
    LARGE_INTEGER size{};
    if (!is_disk_file(h) || !GetFileSizeEx(h, &size)) {
        CloseHandle(h);
        return NO_FILE;
    }
    *fileSize = static_cast<uintmax_t>(size.QuadPart);
    return as_file(h);
}

namespace {

// The lock every save of a file holds from reading the file to the rename, so that saves made
// at once follow one another: a mutex named after the file's full path (a folder cannot be
// locked on Windows, and a lock file would be left behind). A program that dies holding it
// lets it go, as the POSIX lock does. Another program holding it for long (a hung game) makes
// the save give up rather than wait.

HANDLE lock_for(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n >= full.size()) {
        full.resize(n);
        n = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    }
    if (n == 0) return nullptr;
    full.resize(n);
    CharLowerBuffW(full.data(), n);      // one file, however its name is written
    uint64_t hash = 0xcbf29ce484222325u; // FNV-1a over the UTF-16 units
    for (wchar_t c : full) {
        hash ^= static_cast<uint16_t>(c);
        hash *= 0x100000001b3u;
    }
    wchar_t name[64];
    swprintf(name, 64, L"Local\\ktotam-save-%016llx", static_cast<unsigned long long>(hash));
    HANDLE m = CreateMutexW(nullptr, FALSE, name);
    if (!m) return nullptr;
    DWORD got = WaitForSingleObject(m, static_cast<DWORD>(lockWaitMs));
    if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) return m;
    CloseHandle(m);
    return nullptr;
}

void unlock(HANDLE m) {
    ReleaseMutex(m);
    CloseHandle(m);
}

// Temporary files are ".NAME." and ten letters or digits, beside the file they are for.
constexpr size_t TEMP_TAIL = 10;
constexpr wchar_t TEMP_LETTERS[] =
    L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// A temporary file unchanged this long is a killed save's: a save writes its file within
// moments, and one in progress keeps its file open, so that it cannot be removed.
constexpr ULONGLONG STALE_100NS = 60ull * 10000000ull;

bool is_temp_name(const wchar_t* entry, const std::wstring& prefix) {
    std::wstring e = entry;
    if (e.size() != prefix.size() + TEMP_TAIL || e.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < e.size(); ++i)
        if (!std::wcschr(TEMP_LETTERS, e[i])) return false;
    return true;
}

ULONGLONG as_number(FILETIME t) {
    return ULONGLONG{t.dwHighDateTime} << 32 | t.dwLowDateTime;
}

void remove_stale_temps(const std::wstring& folder, const std::wstring& prefix) {
    WIN32_FIND_DATAW found;
    HANDLE scan = FindFirstFileW((folder + L"\\" + prefix + L"*").c_str(), &found);
    if (scan == INVALID_HANDLE_VALUE) return;
    FILETIME nowTime;
    GetSystemTimeAsFileTime(&nowTime);
    ULONGLONG now = as_number(nowTime);
    do {
        if (!is_temp_name(found.cFileName, prefix)) continue;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (now - as_number(found.ftLastWriteTime) < STALE_100NS) continue;
        DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(scan, &found));
    FindClose(scan);
}

// Creates a temporary file of a fresh name; CREATE_NEW never opens what is there already.
HANDLE create_temp(const std::wstring& folder, const std::wstring& prefix, std::wstring& path) {
    std::random_device noise; // the system's random source (rand_s)
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = prefix;
        for (size_t i = 0; i < TEMP_TAIL; ++i)
            name += TEMP_LETTERS[noise() % (sizeof TEMP_LETTERS / sizeof(wchar_t) - 1)];
        path = folder;
        path += L'\\';
        path += name;
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

bool write_all(HANDLE h, const void* bytes, size_t size) {
    auto* p = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        long n = file_write(as_file(h), p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Puts the temporary file in the place of the old one in one step. ReplaceFileW keeps what the
// old file had of its own (attributes, security); a file that is new moves in.
bool put_in_place_once(const std::wstring& temp, const std::wstring& target, bool exists) {
    if (exists && ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return true;
    return MoveFileExW(temp.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// The name cannot go to the new file while another program holds the old one open without
// sharing its deletion (a game reading the table, a virus scanner, an indexer): they hold it for
// moments, so the move is tried again for a while. Thirteen games saving at once meet this.
constexpr int PLACE_TRIES = 400;
constexpr DWORD PLACE_PAUSE_MS = 5; // up to about two seconds in all

bool put_in_place(const std::wstring& temp, const std::wstring& target, bool exists) {
    for (int attempt = 0; attempt < PLACE_TRIES; ++attempt) {
        if (put_in_place_once(temp, target, exists)) return true;
        DWORD why = GetLastError();
        if (why != ERROR_ACCESS_DENIED && why != ERROR_SHARING_VIOLATION &&
            why != ERROR_LOCK_VIOLATION && why != ERROR_UNABLE_TO_REMOVE_REPLACED)
            return false;
        Sleep(PLACE_PAUSE_MS);
    }
    return false;
}

} // namespace

namespace {

// Reads up to size bytes from the start of the open file; -1 when the system refuses.
long read_up_to(HANDLE h, uint8_t* bytes, size_t size) {
    size_t got = 0;
    while (got < size) {
        long n = file_read(as_file(h), bytes + got, size - got);
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<long>(got);
}

// The save, with the file's lock held.
bool save_locked(const std::wstring& path, uint8_t* bytes, size_t size, FileUpdate update,
                 void* context) {
    std::wstring folder = folder_of(path);
    // The old file must be one that "wb" could have opened and that the reader could have
    // read: otherwise the table in memory never held its records.
    bool exists = false;
    long got = -1;
    HANDLE old = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old != INVALID_HANDLE_VALUE) {
        // A file marked read-only is the player's word that it must stay: the system's own
        // refusal to write it does not reach a program run with every right (or under Wine
        // as root).
        BY_HANDLE_FILE_INFORMATION info;
        exists = is_disk_file(old) && GetFileInformationByHandle(old, &info) &&
                 !(info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
        if (exists) got = read_up_to(old, bytes, size);
        CloseHandle(old);
        if (!exists || got < 0) return false;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    long length = update(bytes, size, got, context);
    if (length < 0) return true; // the file stays as it is
    if (static_cast<size_t>(length) > size) return false;

    std::wstring prefix = L"." + base_of(path) + L".";
    remove_stale_temps(folder, prefix);
    std::wstring temp;
    HANDLE fd = create_temp(folder, prefix, temp);
    if (fd == INVALID_HANDLE_VALUE) return false;
    bool ok = write_all(fd, bytes, static_cast<size_t>(length)) && FlushFileBuffers(fd);
    CloseHandle(fd);
    ok = ok && put_in_place(temp, path, exists);
    if (!ok) DeleteFileW(temp.c_str());
    return ok;
}

HANDLE open_shared(const std::wstring& path, DWORD access, DWORD disposition) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The new bytes of a rewrite, given to save_locked in the place of the old ones.
long replace_with(uint8_t* bytes, size_t size, long, void* context) {
    auto* out = static_cast<const std::string*>(context);
    if (out->size() > size) return -1;
    // Bytes, not a string: nothing ends them.
    if (!out->empty())
        std::memcpy(bytes, out->data(), out->size()); // NOLINT(bugprone-not-null-terminated-result)
    return static_cast<long>(out->size());
}

// Adds the bytes to the open file h (its lock held) on a line of their own, flushed; a write
// that fails is cut back to where the bytes began.
bool append_locked(HANDLE h, const void* bytes, size_t size) {
    LARGE_INTEGER start{};
    if (!GetFileSizeEx(h, &start)) return file_failed(FAILED_OTHER);
    std::string whole(static_cast<const char*>(bytes), size);
    if (start.QuadPart > 0) {
        LARGE_INTEGER lastAt;
        lastAt.QuadPart = start.QuadPart - 1;
        char last = '\n';
        if (SetFilePointerEx(h, lastAt, nullptr, FILE_BEGIN) &&
            file_read(as_file(h), &last, 1) == 1 && last != '\n')
            whole.insert(whole.begin(), '\n');
    }
    bool ok = SetFilePointerEx(h, start, nullptr, FILE_BEGIN) &&
              write_all(h, whole.data(), whole.size()) && FlushFileBuffers(h);
    if (!ok) {
        file_failed(FAILED_OTHER);
        if (SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && SetEndOfFile(h)) FlushFileBuffers(h);
    }
    return ok;
}

} // namespace

const char* file_refusal(const char* name) {
    DWORD a = GetFileAttributesW(utf8_to_utf16<std::wstring>(name).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) {
        DWORD why = GetLastError();
        return why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND ? nullptr : FAILED_OTHER;
    }
    return a & FILE_ATTRIBUTE_DIRECTORY ? FAILED_FOLDER : FAILED_NOT_REGULAR;
}

bool sys_update_file(const char* name, uint8_t* bytes, size_t size, FileUpdate update,
                     void* context) {
    file_failed(FAILED_NONE);
    std::wstring path = utf8_to_utf16<std::wstring>(name);
    std::wstring base = base_of(path);
    if (base.empty() || base == L"." || base == L"..") return file_failed(FAILED_FOLDER);
    HANDLE lock = lock_for(path);
    if (!lock) return file_failed(FAILED_LOCKED);
    bool ok = save_locked(path, bytes, size, update, context);
    unlock(lock);
    return ok;
}

bool sys_append_file(const char* name, const void* bytes, size_t size) {
    file_failed(FAILED_NONE);
    std::wstring path = utf8_to_utf16<std::wstring>(name);
    // The lock of every save of the file: appends and rewrites follow one another under it.
    HANDLE lock = lock_for(path);
    if (!lock) return file_failed(FAILED_LOCKED);
    HANDLE h = open_shared(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    bool ok = false;
    if (h == INVALID_HANDLE_VALUE) {
        file_failed(is_folder(path) ? FAILED_FOLDER : FAILED_OTHER);
    } else {
        ok = is_disk_file(h) ? append_locked(h, bytes, size) : file_failed(FAILED_NOT_REGULAR);
        CloseHandle(h);
    }
    unlock(lock);
    return ok;
}

bool sys_rewrite_file(
    const char* name,
    const std::function<bool(const std::string& bytes, std::string& out)>& rewrite) {
    file_failed(FAILED_NONE);
    std::wstring path = utf8_to_utf16<std::wstring>(name);
    HANDLE lock = lock_for(path);
    if (!lock) return file_failed(FAILED_LOCKED);
    // Read under the lock: every append made before is in it, none can come meanwhile.
    std::string bytes;
    bool ok = sys_read_file(name, bytes);
    std::string out;
    ok = ok && rewrite(bytes, out);
    if (ok) {
        std::string buffer(std::max<size_t>(out.size(), bytes.size()) + 1, '\0');
        ok = save_locked(path, reinterpret_cast<uint8_t*>(buffer.data()), buffer.size(),
                         replace_with, &out);
    }
    unlock(lock);
    return ok;
}

bool sys_rewrite_file_pieces(
    const char* name,
    const std::function<bool(const FileReread& reread, const FilePiece& write)>& rewrite) {
    file_failed(FAILED_NONE);
    std::wstring path = utf8_to_utf16<std::wstring>(name);
    std::wstring base = base_of(path);
    if (base.empty() || base == L"." || base == L"..") return file_failed(FAILED_FOLDER);
    // A folder cannot be locked on Windows, nor a file renamed over while open for appends: the
    // lock of every save of the file is held from the first read to the rename.
    HANDLE lock = lock_for(path);
    if (!lock) return file_failed(FAILED_LOCKED);
    bool ok = false;
    HANDLE old = open_shared(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    LARGE_INTEGER length{};
    if (old == INVALID_HANDLE_VALUE) {
        file_failed(is_folder(path) ? FAILED_FOLDER : FAILED_OTHER);
    } else if (!is_disk_file(old) || !GetFileSizeEx(old, &length)) {
        file_failed(FAILED_NOT_REGULAR);
        CloseHandle(old);
    } else {
        std::wstring folder = folder_of(path), prefix = L"." + base + L".", temp;
        remove_stale_temps(folder, prefix);
        HANDLE fd = create_temp(folder, prefix, temp);
        if (fd == INVALID_HANDLE_VALUE) {
            file_failed(FAILED_OTHER);
        } else {
            auto reread = [&](const FilePiece& piece) {
                std::vector<char> chunk(1 << 16);
                LARGE_INTEGER start{};
                if (!SetFilePointerEx(old, start, nullptr, FILE_BEGIN)) return false;
                for (LONGLONG at = 0; at < length.QuadPart;) {
                    size_t want = static_cast<size_t>(
                        std::min<LONGLONG>(length.QuadPart - at, LONGLONG{1} << 16));
                    long n = file_read(as_file(old), chunk.data(), want);
                    if (n <= 0) return file_failed(FAILED_OTHER);
                    if (!piece(chunk.data(), static_cast<size_t>(n))) return false;
                    at += n;
                }
                return true;
            };
            auto write = [&](const char* bytes, size_t size) {
                return write_all(fd, bytes, size) || file_failed(FAILED_OTHER);
            };
            ok = rewrite(reread, write) && (FlushFileBuffers(fd) || file_failed(FAILED_OTHER));
            CloseHandle(fd);
            CloseHandle(old);
            ok = ok && (put_in_place(temp, path, true) || file_failed(FAILED_OTHER));
            if (!ok) DeleteFileW(temp.c_str());
        }
        if (fd == INVALID_HANDLE_VALUE) CloseHandle(old);
    }
    unlock(lock);
    return ok;
}
