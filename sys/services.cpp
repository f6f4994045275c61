// The run-time services, over the platform layer and the C library.
#include "sys/services.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>

#include "platform/codepage.h"
#include "platform/platform.h"

namespace {

uint32_t randState = 1;
long allocationsLeft = -1;

// Every heap block starts with its size, kept 16 bytes ahead of the caller's pointer so the
// block itself stays aligned for any use.
constexpr size_t BLOCK_HEADER = 16;

} // namespace

void sys_start(int argc, char** argv) {
    platform_start(argc, argv);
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
}

const char* sys_record_path(const char* name, char* buf, size_t size) {
    return platform_record_path(name, buf, size);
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
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(p.substr(0, end).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int32_t sys_ticks() {
    return static_cast<int32_t>(platform_ms() * 182 / 10000);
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

Stream* sys_fopen(const char* name, const char* mode) {
    std::FILE* f = std::fopen(name, mode);
    if (!f) return nullptr;
    auto* s = new (std::nothrow) Stream{f};
    if (!s) std::fclose(f);
    return s;
}

void sys_fclose(Stream* s) {
    if (!s) return;
    std::fclose(s->file);
    delete s;
}

int sys_getc(Stream* s) {
    return std::fgetc(s->file);
}

uint16_t sys_getw(Stream* s) {
    int lo = std::fgetc(s->file);
    int hi = std::fgetc(s->file);
    if (lo == EOF || hi == EOF) return 0xFFFF;
    return static_cast<uint16_t>(lo | (hi << 8));
}

size_t sys_fread(void* dst, size_t size, size_t count, Stream* s) {
    return std::fread(dst, size, count, s->file);
}

size_t sys_fwrite(const void* src, size_t size, size_t count, Stream* s) {
    return std::fwrite(src, size, count, s->file);
}

bool sys_ferror(Stream* s) {
    return std::ferror(s->file) != 0;
}
bool sys_feof(Stream* s) {
    return std::feof(s->file) != 0;
}

bool sys_replace_file(const char* name, const void* bytes, size_t size) {
    std::string temp = std::string(name) + ".new";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes, 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(temp.c_str(), name) == 0) return true;
    std::remove(temp.c_str());
    return false;
}

void* sys_alloc(uint16_t size) {
    if (allocationsLeft == 0) return nullptr;
    if (allocationsLeft > 0) --allocationsLeft;
    auto* raw = static_cast<uint8_t*>(std::malloc(BLOCK_HEADER + size));
    if (!raw) return nullptr;
    size_t n = size;
    std::memcpy(raw, &n, sizeof n);
    return raw + BLOCK_HEADER;
}

void sys_free(void* block) {
    if (block) std::free(static_cast<uint8_t*>(block) - BLOCK_HEADER);
}

size_t sys_block_size(const void* block) {
    size_t n;
    std::memcpy(&n, static_cast<const uint8_t*>(block) - BLOCK_HEADER, sizeof n);
    return n;
}

void sys_fail_allocations_after(long count) {
    allocationsLeft = count;
}

void sys_console_line(const char* cp866) {
    char utf8[512];
    cp866_to_utf8(cp866, utf8, sizeof utf8);
    platform_console_line(utf8, false);
}

void sys_exit(int status) {
    platform_exit(status, true);
}

void sys_abort() {
    platform_console_line("Abnormal program termination", true);
    platform_exit(3, false);
}
