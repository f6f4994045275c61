// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the record file. A record file of any bytes (or none) is read into the table, a
// record with any score and any name field is entered where it qualifies, the table is saved
// into a scratch folder and read back (the file must hold exactly the table, and reading it
// must give the same table), and the table and the name field are drawn as the screen draws
// them.
//
// Input: 16 bytes (a score, 13 bytes of the name field, a byte of flags: bit 0, no record file
// at all), then the record file's bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/results.h"
#include "gfx/display.h"
#include "gfx/text.h"
#include "platform/headless/headless.h"
#include "sys/services.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

RecordEntry defaults[RECORDS];
uint8_t surface[SCREEN_BYTES];
fuzzing::ScratchFolder* folder;

std::vector<uint8_t> file_bytes() {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(RECORD_FILE, "rb");
    if (!f) return bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

std::vector<uint8_t> table() {
    std::vector<uint8_t> bytes(RECORDS * RECORD_BYTES);
    table_to_bytes(bytes.data());
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::start_machine(false);
    gfx_set_font(builtinFont, 0);
    std::memcpy(defaults, recordTable, sizeof defaults);
    static fuzzing::ScratchFolder scratch("records");
    folder = &scratch;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Reader in{data, size};
    auto score = in.signed_word();
    char field[14] = {};
    for (int i = 0; i < 13; ++i) field[i] = static_cast<char>(in.byte());
    bool noFile = in.byte() & 1;

    std::memcpy(recordTable, defaults, sizeof defaults);
    folder->enter();
    std::remove(RECORD_FILE);
    if (!noFile) {
        std::FILE* f = std::fopen(RECORD_FILE, "wb");
        if (!f || std::fwrite(in.data, 1, in.size, f) != in.size || std::fclose(f) != 0)
            std::abort();
    }
    read_record_file();
    std::vector<uint8_t> read = table();
    if (!noFile) {
        // The file replaces the table from its start, up to 208 bytes.
        size_t n = std::min<size_t>(in.size, read.size());
        FUZZ_REQUIRE(std::memcmp(read.data(), in.data, n) == 0);
    }
    if (score_qualifies(score)) insert_record(score, field);
    save_record_file();
    std::vector<uint8_t> saved = table();
    FUZZ_REQUIRE(file_bytes() == saved);
    read_record_file();
    FUZZ_REQUIRE(table() == saved);
    folder->leave();

    char line[64];
    for (int k = 1; k <= RECORDS; ++k) {
        format_record_line(k, line, sizeof line);
        FUZZ_REQUIRE(std::strlen(line) < sizeof line);
        gfx_print_to(line, 2, static_cast<int16_t>(10 + 11 * (k - 1)), surface, 12, 10);
    }
    gfx_print_to(field, 20, 80, surface, 0x040C);
    return 0;
}
