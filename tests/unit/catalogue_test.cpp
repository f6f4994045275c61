// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the asset files into the catalogue: the slots each file fills, the shared slots,
// and the files that end the program instead of being used.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <vector>

#include "assets/tool/encode.h"
#include "game/catalogue.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/palette.h"
#include "platform/headless/headless.h"
#include "tests/unit/case_names.h"
#include "tests/unit/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes the numbers of all slots that are not null. Comparing whole sets catches a slot filled by
// mistake as well as one left empty.
std::set<int> filled_slots() {
    std::set<int> slots;
    for (int i = 0; i < CATALOGUE_SLOTS; ++i)
        if (catalogue[i]) slots.insert(i);
    return slots;
}

// Both ends are included: range(5, 9) gives the five slots 5 to 9. A first above the last gives an
// empty set.
std::set<int> range(int first, int last) {
    std::set<int> s;
    for (int i = first; i <= last; ++i) s.insert(i);
    return s;
}

// Unites the parts; a slot named in two of them counts once.
std::set<int> join(std::initializer_list<std::set<int>> parts) {
    std::set<int> all;
    for (auto& p : parts) all.insert(p.begin(), p.end());
    return all;
}

// Starts each test with an empty catalogue and the scratch directory as the current one, where the
// loaders find the files a test puts there. A failed chdir is fatal in SetUp, so the test's body
// is then skipped.
class CatalogueTest : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        fresh_machine();
        release_catalogue();
        dir = scratch_dir();
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override { release_catalogue(); }
    // Tests work on a copy, so they can cut, lengthen or delete it and leave the built file whole.
    void copy_built(const char* name) {
        write_bytes(dir + "/" + name, read_bytes(data_dir() + "/" + name));
    }

    // Runs a loader and returns the status the program ended with, or -1 when it returned.
    static int status_of(void (*loader)()) {
        // Under the headless backend the program's end arrives as a HeadlessExit exception, which
        // lets the test go on and look at the status. Other exceptions are not caught here.
        try {
            loader();
        } catch (const HeadlessExit& e) {
            return e.status;
        }
        return -1;
    }
};

TEST_F(CatalogueTest, BuiltFilesFillExactlyTheirSlots) {
    copy_built(TITLE_ASSET_FILE);
    copy_built(GAME_ASSET_FILE);
    load_title_assets();
    // The title file alone fills 23 slots: 2 + 5 + 5 + 11. With the game's file there are 76, and
    // releasing the title pages empties 12 to 16, which leaves 71.
    EXPECT_EQ(filled_slots(), join({{0, 11}, range(5, 9), range(12, 16), range(52, 62)}));
    load_game_assets();
    EXPECT_EQ(filled_slots(),
              join({{0, 11, 10, 17, 18}, range(2, 9), range(12, 16), range(20, 77)}));
    // A palette is 256 colours of 3 bytes, a backdrop 320 by 200 pixels of one byte.
    EXPECT_EQ(sys_block_size(titlePalette), 768u);
    EXPECT_EQ(sys_block_size(titleBackdrop), 64000u);
    EXPECT_EQ(sys_block_size(gameBackdrop), 64000u);
    release_title_pages();
    EXPECT_EQ(filled_slots(), join({{10, 11, 0, 17, 18}, range(2, 9), range(20, 77)}));
}

TEST_F(CatalogueTest, SharedSlotsAreOneSprite) {
    copy_built(TITLE_ASSET_FILE);
    copy_built(GAME_ASSET_FILE);
    load_title_assets();
    load_game_assets();
    // These compare pointers, not pixels: an equal copy in a slot of its own would fail.
    for (const Sprite* s : {runnerFrames[2], captureFrames[0], captureFrames[5], captureFrames[9],
                            captureExtraFrames[0]})
        EXPECT_EQ(s, runnerFrames[0]);
    EXPECT_EQ(captureFrames[4], captureFrames[1]);
    EXPECT_EQ(reactionFrames[0], captureExtraFrames[1]);
    EXPECT_EQ(reactionFrames[1], captureExtraFrames[2]);
    EXPECT_EQ(idleFrames[0], gestureFrames[0]);
    // Every other slot holds a Sprite of its own.
    std::set<const uint8_t*> distinct(catalogue, catalogue + CATALOGUE_SLOTS);
    // The set holds each address once and all the empty slots as a single null, so 68 are
    // expected. Sharing one more sprite, or one fewer, changes the sum.
    EXPECT_EQ(distinct.size(), 1 + 76 - 9u); // null, 76 filled slots, 9 of them shared
}

TEST_F(CatalogueTest, HotspotsAreTheCentreButThePanelsBottomRight) {
    copy_built(TITLE_ASSET_FILE);
    load_title_assets();
    for (int i = 0; i < 5; ++i) {
        const Sprite* p = panelFrames[i];
        // For a width of 33 a panel's hotX is 32, its last column, while a gesture's is 16. The
        // halves are whole-number divisions, so a width of 32 gives 16 too.
        EXPECT_EQ(p->hotX, p->width - 1);
        EXPECT_EQ(p->hotY, p->height - 1);
        const Sprite* g = gestureFrames[i];
        EXPECT_EQ(g->hotX, g->width / 2);
        EXPECT_EQ(g->hotY, g->height / 2);
    }
}

// The title pages are drawn at (80, 94) over the panel's corner: they stand clear of the
// sleeping cat's "zZ" and of the lantern, so the panel reads beside every page.
TEST_F(CatalogueTest, TitlePagesStandClearOfThePanel) {
    copy_built(TITLE_ASSET_FILE);
    load_title_assets();
    // Finds the first and last row with a pixel other than 0, the transparent value. The starting
    // values are the wrong way round on purpose: any opaque pixel replaces both, and a blank
    // sprite is left with last at -1.
    auto opaque_rows = [](const Sprite* s, int& first, int& last) {
        first = s->height, last = -1;
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x)
                if (sprite_pixels(s)[y * s->width + x]) {
                    first = std::min(first, y);
                    last = std::max(last, y);
                }
    };
    int panelTop = SCREEN_HEIGHT;
    for (int i = 0; i < 5; ++i) {
        int first = 0, last = 0;
        opaque_rows(panelFrames[i], first, last);
        // The panel's hotspot stands on screen row 199. With hotY 59 and the first opaque row 4,
        // the panel begins at 199 - 59 + 4 = 144. The highest such row of the five frames is kept.
        panelTop = std::min(panelTop, 199 - panelFrames[i]->hotY + first);
    }
    for (int i = 0; i < 5; ++i) {
        const Sprite* page = titlePages[i];
        int first = 0, last = 0;
        opaque_rows(page, first, last);
        // The page's lowest opaque row on the screen, with its hotspot on row 94: hotY 40 and last
        // 79 give 133. Only rows are compared, so a page may not reach the panel's rows even in
        // columns the panel leaves free.
        EXPECT_LT(94 - page->hotY + last, panelTop) << "title page " << i;
    }
}

// Each title page, drawn where the game draws it, hides the whole slate of the backdrop (its
// board, frame, nail heads and chalk stub: columns 0 to 174, rows 3 to 153), so that no strip
// of the board shows beside the paper.
TEST_F(CatalogueTest, TitlePagesHideTheSlate) {
    copy_built(TITLE_ASSET_FILE);
    load_title_assets();
    std::vector<uint8_t> surface(SCREEN_BYTES);
    for (int i = 0; i < 5; ++i) {
        std::fill(surface.begin(), surface.end(), uint8_t{0});
        gfx_draw_to(80, 94, titlePages[i], surface.data(), 0);
        int bare = 0, firstX = -1, firstY = -1;
        for (int y = 3; y <= 153; ++y)
            for (int x = 0; x <= 174; ++x)
                if (surface[y * SCREEN_WIDTH + x] == 0 && bare++ == 0) firstX = x, firstY = y;
        EXPECT_EQ(bare, 0) << "title page " << i << " leaves " << bare
                           << " pixels of the slate, the first at " << firstX << "," << firstY;
    }
}

// A file cut short by one byte, a file with one more byte, a missing file.
enum class Change { CutOneByte, AddOneByte, Remove };
struct FileCase {
    const char* name;
    Change change;
    int status; // -1: loads normally
};

// The enum's value picks the text, so this array must keep the order of Change. A file "a.b" cut
// short becomes "a_b_cut_by_one_byte"; the test library accepts no dots in names and needs each to
// be unique.
std::string file_case_name(const testing::TestParamInfo<FileCase>& info) {
    const char* changes[] = {"cut_by_one_byte", "one_byte_longer", "missing"};
    return case_name(info.param.name) + "_" + changes[static_cast<int>(info.param.change)];
}

// CatalogueTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DamagedFileTest : public CatalogueTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(DamagedFileTest, EndsWithTheAbortOrLoads) {
    const FileCase& c = GetParam();
    copy_built(TITLE_ASSET_FILE);
    copy_built(GAME_ASSET_FILE);
    std::string path = dir + "/" + c.name;
    Bytes bytes = read_bytes(path);
    switch (c.change) {
    case Change::CutOneByte:
        // The last chunk now holds one byte less than the stored size in its header promises.
        bytes.pop_back();
        write_bytes(path, bytes);
        break;
    case Change::AddOneByte:
        // A byte after the last chunk is tolerated: the expected status is -1, a normal load.
        bytes.push_back(0x5A);
        write_bytes(path, bytes);
        break;
    case Change::Remove:
        unlink(path.c_str());
        break;
    }
    testing::internal::CaptureStderr();
    bool title = std::string(c.name) == TITLE_ASSET_FILE;
    // Only the loader of the changed file runs, so the game's file is also loaded here without the
    // title's before it.
    int status = status_of(title ? load_title_assets : load_game_assets);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    // The file is named, with the places searched (the headless backend has one), before the
    // abort's own message.
    std::string named = c.change == Change::Remove
                            ? std::string("ktotam: cannot open the art file ") + c.name +
                                  "; looked in: " + dir + "\n"
                            : std::string("ktotam: the art file ") + c.name +
                                  " is damaged; art files are looked for in: " + dir + "\n";
    // A file that loads must print nothing at all; the text built above then goes unused.
    EXPECT_EQ(err, c.status == 3 ? named + "Abnormal program termination\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest,
                         ::testing::Values(FileCase{TITLE_ASSET_FILE, Change::CutOneByte, 3},
                                           FileCase{TITLE_ASSET_FILE, Change::AddOneByte, -1},
                                           FileCase{TITLE_ASSET_FILE, Change::Remove, 3},
                                           FileCase{GAME_ASSET_FILE, Change::CutOneByte, 3},
                                           FileCase{GAME_ASSET_FILE, Change::AddOneByte, -1},
                                           FileCase{GAME_ASSET_FILE, Change::Remove, 3}),
                         file_case_name);

// An art file that is no regular file is one that cannot be opened: named so, and the abort, at
// once (a FIFO opened the plain way would wait for a writer forever, hence the time bound).
TEST_F(CatalogueTest, AFifoOrADirectoryInPlaceOfAnArtFileEndsWithTheAbort) {
    copy_built(TITLE_ASSET_FILE);
    copy_built(GAME_ASSET_FILE);
    for (const char* name : {TITLE_ASSET_FILE, GAME_ASSET_FILE}) {
        for (bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(name) + (fifo ? " as a FIFO" : " as a directory"));
            std::string path = dir + "/" + name;
            Bytes kept = read_bytes(path);
            unlink(path.c_str());
            if (fifo)
                ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            else
                ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
            bool title = std::string(name) == TITLE_ASSET_FILE;
            // The child returns an empty string for success, otherwise what went wrong. Should a
            // loader block on the FIFO, the bound of 10 ends the wait and the test fails instead
            // of hanging. Standard error is captured inside the child, where the loader writes it.
            std::string outcome = in_child(
                [&]() -> std::string {
                    testing::internal::CaptureStderr();
                    int status = status_of(title ? load_title_assets : load_game_assets);
                    std::string err = testing::internal::GetCapturedStderr();
                    if (status != 3) return "status " + std::to_string(status);
                    // Named as a file that cannot be opened, then the abort's own message.
                    std::string want = std::string("ktotam: cannot open the art file ") + name +
                                       "; looked in: " + dir + "\nAbnormal program termination\n";
                    return err == want ? "" : "said: " + err;
                },
                10);
            EXPECT_EQ(outcome, "");
            // remove() takes away a FIFO and an empty directory alike, which unlink() does not.
            // The regular file must be back before the next round, which reads it again.
            remove(path.c_str());
            write_bytes(path, kept);
        }
    }
}

TEST_F(CatalogueTest, LinkedArtFilesLoad) {
    // The links lead to regular files, so a check of the file's kind has to look at the target and
    // not at the link.
    ASSERT_EQ(symlink((data_dir() + "/" + TITLE_ASSET_FILE).c_str(),
                      (dir + "/" + TITLE_ASSET_FILE).c_str()),
              0);
    ASSERT_EQ(symlink((data_dir() + "/" + GAME_ASSET_FILE).c_str(),
                      (dir + "/" + GAME_ASSET_FILE).c_str()),
              0);
    EXPECT_EQ(status_of(load_title_assets), -1);
    EXPECT_EQ(status_of(load_game_assets), -1);
    EXPECT_NE(gameBackdrop, nullptr);
}

// A title file made of small chunks, with one chunk replaced.
Bytes title_file_with(int damaged, const Bytes& replacement) {
    // Builds the 22 chunks in the order the title loader reads them, counted from 0: palette,
    // backdrop, then sprites. The filler sprite is 2 wide and 1 high, low bytes first, with four
    // zero bytes and 2 pixels: 8 + 2 = 10 bytes. The replacement goes in as given, so it must be
    // encoded already; a damaged of -1 replaces none.
    Bytes file;
    for (int chunk = 0; chunk < 22; ++chunk) {
        Bytes item;
        if (chunk == 0)
            item = Bytes(768, 7);
        else if (chunk == 1)
            item = Bytes(64000, 3);
        else
            item = {2, 0, 1, 0, 0, 0, 0, 0, 9, 9};
        Bytes encoded = chunk == damaged ? replacement : encode_chunk(item);
        file.insert(file.end(), encoded.begin(), encoded.end());
    }
    return file;
}

struct ChunkCase {
    const char* what;
    int chunk;
    Bytes encoded;
};

class DamagedChunkTest : public CatalogueTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(DamagedChunkTest, EndsWithTheAbortInsteadOfBeingUsed) {
    write_bytes(dir + "/" + TITLE_ASSET_FILE,
                title_file_with(GetParam().chunk, GetParam().encoded));
    // The message is captured only to keep it out of the test's output; the status alone is
    // checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(status_of(load_title_assets), 3) << GetParam().what;
    testing::internal::GetCapturedStderr();
}

// Each chunk decodes without trouble; what is wrong is the item inside. The first claims 40 x 40 =
// 1600 pixels and brings 3, and the height 0xFF 0xFF reads as -1 in signed 16 bits. The picture is
// one byte short, the palette one byte long.
INSTANTIATE_TEST_SUITE_P(
    Chunks, DamagedChunkTest,
    ::testing::Values(
        ChunkCase{"a sprite header larger than its data", 5,
                  encode_chunk({40, 0, 40, 0, 0, 0, 0, 0, 1, 2, 3})},
        ChunkCase{"a sprite of width 0", 6, encode_chunk({0, 0, 1, 0, 0, 0, 0, 0, 1})},
        ChunkCase{"a sprite of negative height", 7,
                  encode_chunk({1, 0, 0xFF, 0xFF, 0, 0, 0, 0, 1})},
        ChunkCase{"a sprite shorter than its header", 8, encode_chunk({1, 0, 1})},
        ChunkCase{"a picture that is not 64000 bytes", 1, encode_chunk(Bytes(63999, 3))},
        ChunkCase{"a palette that is not 768 bytes", 0, encode_chunk(Bytes(769, 7))}),
    NamedByWhat());

// The counterpart of the damaged chunks: the same filler with nothing replaced loads, so the
// aborts above come from the replaced chunk. The width of 2 is the filler sprite's.
TEST_F(CatalogueTest, TheSmallTitleFileItselfLoads) {
    write_bytes(dir + "/" + TITLE_ASSET_FILE, title_file_with(-1, {}));
    EXPECT_EQ(status_of(load_title_assets), -1);
    EXPECT_EQ(panelFrames[0]->width, 2);
}

} // namespace
