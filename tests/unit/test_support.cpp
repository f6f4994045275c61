// Helpers the in-process tests share.
#include "tests/unit/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <cstdlib>

#include "game/catalogue.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "platform/headless/headless.h"

void fresh_machine(int64_t start_time) {
    headless_reset(start_time);
    headless_set_exit_throws(true);
}

std::string data_dir() {
    const char* over = std::getenv("KTOTAM_TEST_DATA");
    return over ? over : KTOTAM_DATA_DIR;
}

void open_like_the_title() {
    EXPECT_EQ(chdir(data_dir().c_str()), 0);
    release_catalogue();
    load_title_assets();
    load_game_assets();
    gfx_open(1);
    gfx_set_font(builtinFont, 0);
    gfx_set_palette(blackPalette);
}

void close_program() {
    gfx_close();
    release_catalogue();
}

std::string scratch_dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    auto dir = std::filesystem::temp_directory_path() / "ktotam-tests" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
