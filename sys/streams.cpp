// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time library's streams: buffered reads of files and of bytes in memory, writes passed
// straight to the system, over each system's own file calls (sys/files.h).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "files.h"
#include "sys/services.h"

namespace {

// A stream for reading holds one buffer, filled by as few reads as the file allows: a file of
// up to READ_AT_ONCE bytes (the largest asset file the loaders can use is below 3 MB) comes in
// with one read. A stream for writing passes its bytes straight to the system.
constexpr size_t READ_AT_ONCE = size_t{4} << 20;
constexpr size_t SMALLEST_BUFFER = 4096;

} // namespace

struct Stream {
    intptr_t file; // NO_FILE for a stream over bytes in memory
    bool writing;  // "wb"
    bool eof;
    bool error;
    uint8_t* buffer;
    size_t capacity;
    size_t pos; // the next byte to hand out
    size_t end; // bytes held
};

namespace {

Stream* new_stream(intptr_t file, bool writing, size_t capacity) {
    auto* s = new (std::nothrow) Stream{file, writing, false, false, nullptr, capacity, 0, 0};
    if (!s) return nullptr;
    if (capacity) {
        s->buffer = static_cast<uint8_t*>(std::malloc(capacity));
        if (!s->buffer) {
            delete s;
            return nullptr;
        }
    }
    return s;
}

// Brings more of the file into the buffer: false at the end of the file (the end-of-file
// indicator set) or when the system refuses the read (the error indicator set).
bool refill(Stream* s) {
    if (s->writing) s->error = true; // a stream for writing has nothing to read
    if (s->error || s->eof) return false;
    s->pos = s->end = 0;
    while (s->file != NO_FILE && s->end < s->capacity) {
        long n = file_read(s->file, s->buffer + s->end, s->capacity - s->end);
        if (n < 0) {
            // What was read before the refusal is still handed out; the indicator is set when
            // the reader gets to the point where the system refused.
            if (s->end > 0) break;
            s->error = true;
            return false;
        }
        if (n == 0) break;
        s->end += static_cast<size_t>(n);
    }
    if (s->end == 0) {
        s->eof = true;
        return false;
    }
    return true;
}

} // namespace

namespace {

// A stream over an open file of fileSize bytes; null when memory runs out (the file stays
// open then).
Stream* stream_over(intptr_t file, bool writing, uintmax_t fileSize) {
    size_t capacity = 0;
    if (!writing)
        capacity = fileSize < SMALLEST_BUFFER ? SMALLEST_BUFFER
                   : fileSize > READ_AT_ONCE  ? READ_AT_ONCE
                                              : static_cast<size_t>(fileSize);
    return new_stream(file, writing, capacity);
}

} // namespace

Stream* sys_fopen(const char* name, const char* mode) {
    bool writing;
    if (std::strcmp(mode, "rb") == 0)
        writing = false;
    else if (std::strcmp(mode, "wb") == 0)
        writing = true;
    else
        return nullptr;
    uintmax_t size = 0;
    intptr_t file = file_open(name, writing, &size);
    if (file == NO_FILE) return nullptr;
    Stream* s = stream_over(file, writing, size);
    if (!s) file_close(file);
    return s;
}

Stream* sys_open_bytes(const void* bytes, size_t size) {
    Stream* s = new_stream(NO_FILE, false, size);
    if (!s) return nullptr;
    if (size) std::memcpy(s->buffer, bytes, size);
    s->end = size;
    return s;
}

void sys_fclose(Stream* s) {
    if (!s) return;
    if (s->file != NO_FILE) file_close(s->file);
    std::free(s->buffer);
    delete s;
}

int sys_getc(Stream* s) {
    if (s->pos == s->end && !refill(s)) return -1;
    return s->buffer[s->pos++];
}

uint16_t sys_getw(Stream* s) {
    int lo = sys_getc(s);
    int hi = sys_getc(s);
    if (lo < 0 || hi < 0) return 0xFFFF;
    return static_cast<uint16_t>(lo | (hi << 8));
}

size_t sys_fread(void* dst, size_t size, size_t count, Stream* s) {
    if (size == 0 || count == 0) return 0;
    count = std::min(count, SIZE_MAX / size);
    size_t want = size * count;
    auto* out = static_cast<uint8_t*>(dst);
    size_t got = 0;
    while (got < want) {
        if (s->pos == s->end && !refill(s)) break;
        size_t n = std::min(want - got, s->end - s->pos);
        std::memcpy(out + got, s->buffer + s->pos, n);
        s->pos += n;
        got += n;
    }
    return got / size;
}

size_t sys_fwrite(const void* src, size_t size, size_t count, Stream* s) {
    if (!s->writing || s->error || size == 0 || count == 0) return 0;
    count = std::min(count, SIZE_MAX / size);
    size_t want = size * count;
    auto* in = static_cast<const uint8_t*>(src);
    size_t done = 0;
    while (done < want) {
        long n = file_write(s->file, in + done, want - done);
        if (n <= 0) {
            s->error = true;
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done / size;
}

bool sys_ferror(Stream* s) {
    return s->error;
}
bool sys_feof(Stream* s) {
    return s->eof;
}
