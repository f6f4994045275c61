// SPDX-License-Identifier: GPL-3.0-or-later
// ktotam-assets: builds the two asset files from the art sources, or a preview sheet of them.
//
//   ktotam-assets SOURCE_DIR OUT_DIR              writes zarn1-h.pic and zarn1-1.pic
//   ktotam-assets SOURCE_DIR --preview OUT.png [NAME...]   sheet of the named (or all) items
//   ktotam-assets SOURCE_DIR --icons OUT_DIR SIZE...   the icon in each size for the icon
//                                theme (OUT_DIR/hicolor/NxN/apps/ktotam.png) and the window
//                                icon's source (OUT_DIR/window_icon.cpp)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "assets/tool/art.h"
#include "assets/tool/catalogue_order.h"
#include "assets/tool/encode.h"
#include "assets/tool/icon.h"
#include "assets/tool/sheet.h"
#include "game/catalogue.h"
#include "platform/png/png_write.h"

namespace {

// Turns the art sources into the packed asset files, a preview sheet or a set of icons, depending
// on the second argument. main calls art_load first, because the palette used by every mode comes
// from it. For an asset file, write_file walks the catalogue's items in order, gets the plain
// bytes of each from item_bytes, packs them with encode_chunk and joins the chunks. In the icon
// mode, write_icons saves the PNG files before write_ico reads them back. Failed checks mostly end
// in art_fail, which does not return, so the code after them can rely on what was checked.
std::vector<uint8_t> item_bytes(const AssetItem& item) {
    switch (item.kind) {
    case ChunkKind::PALETTE:
        return art_palette();
    case ChunkKind::PICTURE: {
        Image img = art(item.name);
        // A picture goes out as bare pixels with no width or height, so its size has to be exactly
        // this: 320 x 200 gives 64000 bytes, which also fits the 65535 byte limit of encode_chunk.
        if (img.w != 320 || img.h != 200) art_fail(item.name + " must be 320x200");
        return img.px;
    }
    case ChunkKind::SPRITE:
        break;
    }
    // Only sprites get here; sprite_bytes puts their size in front of the pixels.
    return sprite_bytes(art(item.name));
}

// The chunks are joined with no names, count or index, so an item can be found only by its place
// in the order of items.
void write_file(const std::string& path, const std::vector<AssetItem>& items) {
    std::vector<uint8_t> bytes;
    size_t unpacked = 0;
    for (auto& item : items) {
        std::vector<uint8_t> data = item_bytes(item);
        // The 4 bytes stand for the chunk header, so both totals count it. As encode_chunk falls
        // back to raw data, a chunk is at most this long.
        unpacked += data.size() + 4;
        std::vector<uint8_t> chunk = encode_chunk(data);
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) art_fail("cannot write " + path);
    std::printf("%s: %zu chunks, %zu bytes (%zu unpacked, %.1f%% saved by run-length coding)\n",
                path.c_str(), items.size(), bytes.size(), unpacked,
                100.0 * (1.0 - double(bytes.size()) / double(unpacked)));
}

// Low byte first: 0x1234 is stored as 34 12. Bits above the sixteenth are dropped.
void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low word first, so 0x00012345 is stored as 45 23 01 00.
void put32(std::vector<uint8_t>& out, size_t v) {
    put16(out, static_cast<unsigned>(v & 0xFFFF));
    put16(out, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

// A Windows icon file holding the PNG files as they are (Windows Vista and later read PNG
// entries): a header, one directory entry per size (0 stands for 256), then the images.
void write_ico(const std::string& path, const std::vector<std::pair<int, std::string>>& pngs) {
    // All the images are loaded before anything is laid out, since the directory in front of them
    // needs their lengths.
    std::vector<std::vector<uint8_t>> images;
    for (const auto& [size, file] : pngs) {
        std::ifstream in(file, std::ios::binary);
        images.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Reading through the buffer iterators leaves the stream's flags alone, so what stops here
        // is a file that did not open: that sets the fail flag without the end-of-file flag.
        if (!in && !in.eof()) art_fail("cannot read " + file);
    }
    std::vector<uint8_t> bytes;
    // The first word of the format is reserved and must be zero.
    put16(bytes, 0);
    put16(bytes, 1); // an icon, not a cursor
    put16(bytes, static_cast<unsigned>(images.size()));
    // The first image follows the 6 byte header and the 16 byte directory entries: with two images
    // it starts at 38.
    size_t offset = 6 + 16 * images.size();
    for (size_t i = 0; i < images.size(); ++i) {
        int size = pngs[i].first;
        bytes.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
        bytes.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
        bytes.push_back(0); // no palette
        bytes.push_back(0);
        put16(bytes, 1);  // planes
        put16(bytes, 32); // bits per pixel
        put32(bytes, images[i].size());
        put32(bytes, offset);
        // If the first of two images is 500 bytes long, the second starts at 38 + 500 = 538. The
        // images must therefore be appended below in the order of the entries.
        offset += images[i].size();
    }
    for (const auto& image : images) bytes.insert(bytes.end(), image.begin(), image.end());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) art_fail("cannot write " + path);
}

void write_icons(const std::string& out, const std::vector<int>& sizes) {
    std::vector<std::pair<int, std::string>> icoEntries;
    for (int size : sizes) {
        std::string n = std::to_string(size);
        std::filesystem::path dir = std::filesystem::path(out) / "hicolor" / (n + "x" + n) / "apps";
        // This also makes the output folder itself when it is missing, which the two files written
        // after the loop depend on.
        std::filesystem::create_directories(dir);
        std::vector<uint8_t> rgba = icon_rgba(size);
        if (!png_write_rgba((dir / "ktotam.png").string().c_str(), rgba.data(), size, size))
            art_fail("cannot write " + (dir / "ktotam.png").string());
        // A directory entry has one byte for the size, and write_ico stores 0 from 256 up, so a
        // 512 pixel icon would be listed as 256. Larger sizes go to the theme folders only.
        if (size <= 256) icoEntries.emplace_back(size, (dir / "ktotam.png").string());
    }
    write_ico(out + "/ktotam.ico", icoEntries);
    // The window icon has a fixed size and is written whatever sizes were asked for.
    std::string source = icon_source(icon_rgba(WINDOW_ICON_SIZE), WINDOW_ICON_SIZE);
    std::string path = out + "/window_icon.cpp";
    std::ofstream file(path);
    file << source;
    if (!file) art_fail("cannot write " + path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ktotam-assets SOURCE_DIR OUT_DIR\n"
                             "       ktotam-assets SOURCE_DIR --preview OUT.png [NAME...]\n"
                             "       ktotam-assets SOURCE_DIR --icons OUT_DIR SIZE...\n");
        return 2;
    }
    art_load(argv[1]);
    if (std::strcmp(argv[2], "--preview") == 0) {
        if (argc < 4) art_fail("--preview needs an output file");
        std::vector<SheetItem> items;
        if (argc > 4) {
            for (int i = 4; i < argc; ++i) {
                Image img = art(argv[i]);
                // A name on the command line comes without its kind, so a full-screen image is
                // taken for an opaque picture by its size.
                items.push_back({argv[i], img, img.w == 320 && img.h == 200});
            }
        } else {
            items.push_back({"titlePalette", palette_swatch(), true});
            for (auto list : {title_file_items(), game_file_items()})
                for (auto& item : list) {
                    // A palette has no image to show; the swatch added above stands in for it.
                    if (item.kind == ChunkKind::PALETTE) continue;
                    // Asking first lets the sheet be made while some items have no maker yet: they
                    // are reported and left out.
                    if (!art_exists(item.name)) {
                        std::fprintf(stderr, "not drawn yet: %s\n", item.name.c_str());
                        continue;
                    }
                    items.push_back({item.name, art(item.name), item.kind == ChunkKind::PICTURE});
                }
        }
        Image sheet = make_sheet(items, 2);
        return png_write_indexed(argv[3], sheet.px.data(), sheet.w, sheet.h, art_palette().data())
                   ? 0
                   : 1;
    }
    if (std::strcmp(argv[2], "--icons") == 0) {
        if (argc < 5) art_fail("--icons needs an output folder and sizes");
        std::vector<int> sizes;
        for (int i = 4; i < argc; ++i) {
            int size = std::atoi(argv[i]);
            // atoi gives 0 for text that does not start with a number, so the lower bound turns
            // that away too.
            if (size < 1 || size > 1024) art_fail(std::string("not an icon size: ") + argv[i]);
            sizes.push_back(size);
        }
        write_icons(argv[3], sizes);
        return 0;
    }
    // Any other second argument is taken as the output folder. It must exist already, because
    // opening a file for writing does not create folders.
    std::string out = argv[2];
    write_file(out + "/" + TITLE_ASSET_FILE, title_file_items());
    write_file(out + "/" + GAME_ASSET_FILE, game_file_items());
    return 0;
}
