// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time services that are the same on every system: clock, delay, random numbers, the
// places of files, the whole-file save, the console and the exit, over the platform layer.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files.h"

#include "platform/codepage.h"
#include "platform/platform.h"
#include "sys/services.h"

namespace {

uint32_t randState = 1;
// Why the last file failure happened, as file_failed keeps it: each thread's own, so a read in
// the background never changes what a failure in the game is said to be.
thread_local std::string fileProblem;
std::string gamesKind; // sys_show_games_kind's, the notice's first part
std::string notKept;   // the notices of sys_report_not_kept, each once, in the order they came

void show_notice() {
    std::string both =
        gamesKind.empty() || notKept.empty() ? gamesKind + notKept : gamesKind + " — " + notKept;
    platform_notice(both.c_str());
}

} // namespace

long lockWaitMs = 10000;

bool file_failed(const char* why) {
    fileProblem = why ? why : std::strerror(errno);
    return false;
}

const char* sys_file_problem() {
    return fileProblem.empty() ? FAILED_OTHER : fileProblem.c_str();
}

void sys_set_lock_wait(long ms) {
    lockWaitMs = ms;
}

void sys_report_not_kept(const char* what, const char* path, const char* notice,
                         const char* problem) {
    std::string line = std::string("ktotam: ") + what + " was not kept in " + path + ": " +
                       (problem ? problem : sys_file_problem());
    platform_console_line(line.c_str(), true);
    // Each loss once in the notice, in the order they came.
    if (!notice ||
        (", " + notKept + ", ").find(", " + std::string(notice) + ", ") != std::string::npos)
        return;
    notKept += (notKept.empty() ? "" : ", ") + std::string(notice);
    show_notice();
}

void sys_show_games_kind(const char* utf8) {
    std::string kind = utf8 ? utf8 : "";
    if (kind == gamesKind) return;
    gamesKind = kind;
    show_notice();
}

bool sys_read_file_pieces(const char* name,
                          const std::function<bool(const char* bytes, size_t size)>& piece,
                          uintmax_t* opened) {
    file_failed(FAILED_NONE);
    uintmax_t size = 0;
    intptr_t file = file_open(name, false, &size);
    if (opened) *opened = file == NO_FILE ? 0 : size;
    if (file == NO_FILE) {
        const char* why = file_refusal(name);
        return why ? file_failed(why) : true; // a missing file holds nothing
    }
    std::vector<char> chunk(1 << 16);
    for (;;) {
        long n = file_read(file, chunk.data(), chunk.size());
        if (n < 0) {
            file_failed(nullptr);
            file_close(file);
            return false;
        }
        if (n == 0 || !piece(chunk.data(), static_cast<size_t>(n))) break;
    }
    file_close(file);
    return true;
}

bool sys_read_file(const char* name, std::string& bytes) {
    bytes.clear();
    bool read = sys_read_file_pieces(name, [&](const char* piece, size_t size) {
        bytes.append(piece, size);
        return true;
    });
    if (!read) bytes.clear();
    return read;
}

const char* sys_data_path(const char* name, char* buf, size_t size) {
    return platform_data_path(name, buf, size);
}

const char* sys_data_place(int index, char* buf, size_t size) {
    return platform_data_place(index, buf, size);
}

void sys_report_asset(const char* name, const char* path) {
    std::string line = "ktotam: ";
    if (path)
        line = line + "the art file " + path + " is damaged; art files are looked for in: ";
    else
        line = line + "cannot open the art file " + name + "; looked in: ";
    char place[4096];
    for (int i = 0; sys_data_place(i, place, sizeof place); ++i) {
        if (i > 0) line += ", ";
        line += place;
    }
    platform_console_line(line.c_str(), true);
    // Explorer opens a zip file as a folder, and a program started there runs alone from the
    // temporary folder, its art left in the zip.
    if (!path && system_program_in_temporary_folder())
        platform_console_line(
            sys_language_is_russian()
                ? "ktotam: похоже, игра запущена прямо из архива zip. Распакуйте архив целиком "
                  "(правая кнопка мыши, «Извлечь всё…») и запустите ktotam.exe из распакованной "
                  "папки."
                : "ktotam: the game seems to run from inside its zip file. Unpack the whole zip "
                  "(right-click, \"Extract All...\") and start ktotam.exe in the unpacked folder.",
            true);
}

const char* sys_record_path(const char* name, char* buf, size_t size) {
    return platform_record_path(name, buf, size);
}

bool sys_language_is_russian() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return std::strncmp(v, "ru", 2) == 0;
    }
    return system_language_is_russian();
}

int32_t sys_ticks() {
    return static_cast<int32_t>(platform_tick_of(platform_ms()));
}

int sys_ticks_to_ms(int32_t ticks) {
    constexpr auto PER_10S = static_cast<int64_t>(PLATFORM_TICKS_PER_10S);
    return static_cast<int>((int64_t{ticks} * 10000 + PER_10S / 2) / PER_10S);
}

static_assert(SYS_SOUND_RATE == PLATFORM_SOUND_RATE);

bool sys_sound_open() {
    return platform_sound_open();
}

void sys_sound_play(const int16_t* samples, uint32_t count, uint32_t delayMs) {
    platform_sound_play(samples, count, delayMs);
}

void sys_sound_stop() {
    platform_sound_stop();
}

void sys_delay(uint16_t ms) {
    platform_sleep(ms);
}

int16_t sys_rand() {
    randState = randState * 1103515245u + 12345u;
    return static_cast<int16_t>((randState >> 16) & 0x7FFF);
}

void sys_srand(uint16_t seed) {
    randState = seed;
}

int64_t sys_time() {
    return platform_calendar_time();
}

void sys_console_line(const char* cp866) {
    char utf8[512];
    cp866_to_utf8(cp866, utf8, sizeof utf8);
    platform_console_line(utf8, false);
}

namespace {

// The whole file's new bytes, put in place by the save.
struct Replacement {
    const void* bytes;
    size_t size;
};

long replace_whole(uint8_t* bytes, size_t, long, void* context) {
    auto* r = static_cast<Replacement*>(context);
    if (r->size) std::memcpy(bytes, r->bytes, r->size);
    return static_cast<long>(r->size);
}

} // namespace

// The save of each system (its lock, its flush and its rename) with bytes of the caller's.
bool sys_replace_file(const char* name, const void* bytes, size_t size) {
    // The old file is read into the same buffer only to show that it can be read.
    std::string buffer(std::max<size_t>(size, 1), '\0');
    Replacement r{bytes, size};
    return sys_update_file(name, reinterpret_cast<uint8_t*>(buffer.data()), buffer.size(),
                           replace_whole, &r);
}

void sys_exit(int status) {
    platform_exit(status, true);
}

void sys_abort() {
    platform_console_line("Abnormal program termination", true);
    platform_exit(3, false);
}
