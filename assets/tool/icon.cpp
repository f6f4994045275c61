// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon.
#include "assets/tool/icon.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/tool/art.h"
#include "platform/platform.h"

namespace {

// Every size is drawn pixel by pixel, since a reduction of a large picture blurs the letter
// into a blob: the guest alone, holding up its sign with the letter as large as the size
// allows. The sizes drawn are the small ones; a larger size is the largest drawing it is a
// whole multiple of, each pixel repeated, sharp as the game's own pixels.
//   o outline   w the sign   g its shaded rim   a the letter   s S l the spines, dark to light
//   f the face and paws      k the feet         . transparent
struct SmallIcon {
    // Side of the square drawing in pixels. It is also the number of rows and the length of each
    // row, and small_icon stops the build when either differs.
    int size;
    // The rows from top to bottom, one character a pixel. The pointers refer to string literals,
    // so nothing here has to be freed.
    std::vector<const char*> rows;
};

// The order of the table doesn't matter: small_icon looks for an equal size and icon_rgba for the
// largest divisor. A new entry can change larger icons too: 96 is now built from 32, but would be
// built from a 48 if one were added.
const std::vector<SmallIcon>& small_icons() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<SmallIcon> icons = {
        {16,
         {
             "oooooooooo......", //
             "owwwawwwgo......", //
             "owwawawwgo.o.o..", //
             "owawwwawgooso.o.", //
             "owaaaaawgoslsoso", //
             "owawwwawgosSslso", //
             "owawwwawgoSlSSSo", //
             "oggggggggoSSSlSo", //
             "ooooooooooSSSSSo", //
             "....offfSSSSlSSo", //
             "..ooffoSSSSSSSSo", //
             "offffffSSSlSSSSo", //
             ".ooffffSSSSSSSo.", //
             "...offfSSSSSSo..", //
             "....oooSSSSSoo..", //
             ".....okkooookko.", //
         }},
        {22,
         {
             "ooooooooooooo.........", //
             "owwwwwwwwwwgo.........", //
             "owwwwaawwwwgo.........", //
             "owwwaaaawwwgo.........", //
             "owwaawwaawwgo..o.o....", //
             "owwaawwaawwgo.oso.o...", //
             "owwaaaaaawwgooslsoso..", //
             "owwaawwaawwgosSslsoso.", //
             "owwaawwaawwgoSlSSsSso.", //
             "owwwwwwwwwwgoSSSlSSSo.", //
             "ogggggggggggoSSSSSSlso", //
             "oooooooooooooSSlSSSSSo", //
             ".....ooffffSSSSSSSlSSo", //
             "...ooffoffSSSSlSSSSSSo", //
             "..offffffffSSSSSSSlSSo", //
             "offfffffffSSSSlSSSSSSo", //
             ".ooofffffffSSSSSSSSSo.", //
             "....offfffSSSSSSlSSo..", //
             ".....oofffSSSSSSSSo...", //
             ".......oooSSSSSSSoo...", //
             "........okkooooookko..", //
             ".......okkko....okkko.", //
         }},
        {24,
         {
             "oooooooooooooo..........", //
             "owwwwwwwwwwwgo..........", //
             "owwwwwaawwwwgo..........", //
             "owwwwaaaawwwgo..........", //
             "owwwaawwaawwgo...o.o....", //
             "owwwaawwaawwgo..oso.o...", //
             "owwwaaaaaawwgo.oslsoso..", //
             "owwwaawwaawwgoosSslsoso.", //
             "owwwaawwaawwgoSlSSsSSso.", //
             "owwwaawwaawwgoSSSSlSSSo.", //
             "owwwwwwwwwwwgoSSlSSSSlso", //
             "ogggggggggggggSSSSSSSSSo", //
             "ooooooooooooooSSSlSSSSSo", //
             "......ooffffSSSSSSSSlSSo", //
             "....ooffoffSSSSSlSSSSSSo", //
             "...offffffffSSSSSSSSlSSo", //
             ".offffffffffSSSSlSSSSSSo", //
             "offffffffffSSSSSSSSSSlSo", //
             ".oooffffffffSSSSSSSSSSo.", //
             "....offffffSSSSSSlSSSo..", //
             ".....ooffffSSSSSSSSSo...", //
             ".......ooooSSSSSSSSoo...", //
             ".........okkoooooookko..", //
             "........okkko.....okkko.", //
         }},
        {32,
         {
             "oooooooooooooooooo..............", //
             "owwwwwwwwwwwwwwwgo..............", //
             "owwwwwwwaaawwwwwgo..............", //
             "owwwwwwaaaaawwwwgo..............", //
             "owwwwwaaawaaawwwgo..............", //
             "owwwwwaawwwaawwwgo....o.o.......", //
             "owwwwaaawwwaaawwgo...oso.o.o....", //
             "owwwwaawwwwwaawwgo..osslsoso....", //
             "owwwwaaaaaaaaawwgo.osSslsosso...", //
             "owwwwaaaaaaaaawwgooSSSlSSsSsoo..", //
             "owwwwaawwwwwaawwgoSSlSSSSSlSsso.", //
             "owwwwaawwwwwaawwgoSSSSSlSSSSSso.", //
             "owwwwaawwwwwaawwgoSSSSSSSSlSSSso", //
             "owwwwwwwwwwwwwwwgoSlSSSSSSSSSlso", //
             "oggggggggggggggggoSSSSlSSSSSSSSo", //
             "oooooooooooooooooSSSSSSSSlSSSSSo", //
             "........ooffffffSSSSSSSSSSSSlSSo", //
             "......oofffffffSSSSSlSSSSSSSSSSo", //
             ".....offffooffSSSSSSSSSSSlSSSSSo", //
             "....offfffofffffSSSSlSSSSSSSSSSo", //
             "..oofffffffffffSSSSSSSSSSSSlSSSo", //
             ".offffffffffffSSSSSlSSSSSSSSSSso", //
             "offffffffffffSSSSSSSSSSSSSlSSSso", //
             ".ooofffffffffSSSSSSSSSSSSSSSSso.", //
             "....offfffffSSSSSSSlSSSSSSSSso..", //
             ".....offfffSSSSSSSSSSSSSSSSSo...", //
             "......ooooSSSSSSSSSSSSlSSSSo....", //
             ".........oSSSSSSSSSSSSSSSSo.....", //
             ".........ooSSSSSSSSSSSSSoo......", //
             "..........okkoooooooookko.......", //
             ".........okkkko......okkkko.....", //
             ".........oooooo......oooooo.....", //
         }},
    };
    return icons;
}

// Turns a map character into a palette colour name, which small_icon passes to colour(). A new
// letter needs a case here, and its name must exist in the palette files or the build stops.
const char* small_icon_colour(char c) {
    switch (c) {
    case 'o':
        return "grey0";
    case 'w':
        return "g_sign";
    case 'g':
        return "g_signedge";
    case 'a':
        return "black";
    case 's':
        return "g_spine1";
    case 'S':
        return "g_spine2";
    case 'l':
        return "g_spine4";
    case 'f':
        return "skin6";
    case 'k':
        return "skin3";
    case '.':
        // Null is not an error: it tells small_icon to leave the pixel transparent.
        return nullptr;
    // A mistyped character ends the build here; art_fail does not return, so no value is needed
    // after it.
    default:
        art_fail(std::string("icon pixel map: unknown pixel '") + c + "'");
    }
}

// The drawing of this size, or an empty vector when the size has none of its own.
std::vector<uint8_t> small_icon(int size) {
    for (const SmallIcon& icon : small_icons()) {
        if (icon.size != size) continue;
        // Must come before the loops, which index rows by y up to size - 1.
        if (icon.rows.size() != static_cast<size_t>(size))
            art_fail("icon pixel map " + std::to_string(size) + ": wrong number of rows");
        // Starts as all zeros, so a pixel that is skipped below keeps alpha 0 and needs no
        // writing.
        std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4, 0);
        for (int y = 0; y < size; ++y) {
            // Checked before the row is read, since a shorter string would be indexed past its
            // terminator.
            if (std::strlen(icon.rows[y]) != static_cast<size_t>(size))
                art_fail("icon pixel map " + std::to_string(size) + ": row " + std::to_string(y) +
                         " is not " + std::to_string(size) + " wide");
            for (int x = 0; x < size; ++x) {
                const char* name = small_icon_colour(icon.rows[y][x]);
                if (!name) continue;
                // The palette holds three bytes a colour, so index 10 starts at byte 30. The
                // product is computed as int and doesn't wrap at 255.
                const uint8_t* c = art_palette().data() + 3 * colour(name);
                // Four bytes a pixel, row by row: at size 16 the pixel x = 3, y = 2 starts at byte
                // (2 * 16 + 3) * 4 = 140.
                uint8_t* p = &out[(static_cast<size_t>(y) * size + x) * 4];
                // The palette components have 6 bits, while the icon needs the full 8-bit range.
                for (int k = 0; k < 3; ++k) p[k] = platform_dac_to_8bit(c[k]);
                p[3] = 255;
            }
        }
        return out;
    }
    // icon_rgba doesn't get here, as it asks only for sizes it found in the table.
    return {};
}

} // namespace

std::vector<uint8_t> icon_rgba(int size) {
    // Zero means that no drawing divides the size.
    int base = 0;
    // For 96 the drawings 16, 24 and 32 all divide it and 32 wins; for 44 only 22 does. A size
    // such as 20 leaves base at 0 and stops the build below.
    for (const SmallIcon& icon : small_icons())
        if (size % icon.size == 0) base = std::max(base, icon.size);
    if (base == 0)
        art_fail("icon: no drawing of which " + std::to_string(size) + " is a whole multiple");
    std::vector<uint8_t> drawn = small_icon(base);
    // A size with its own drawing needs no enlarging.
    if (base == size) return drawn;
    // Exact, because base was chosen as a divisor of size.
    int k = size / base;
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
    // Integer division picks the source pixel: from 32 to 64, k is 2, so columns 10 and 11 both
    // copy column 5. Alpha is copied with the colour, so the edges stay hard.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            std::copy_n(&drawn[(static_cast<size_t>(y / k) * base + x / k) * 4], 4,
                        &out[(static_cast<size_t>(y) * size + x) * 4]);
    return out;
}

// The size is written as given and not compared with the data, so rgba must hold size * size * 4
// bytes for the two definitions to agree.
std::string icon_source(const std::vector<uint8_t>& rgba, int size) {
    // Reused for the header and then for each value; snprintf cuts the text at the buffer's end
    // instead of running over it.
    char line[256];
    // The extern is needed even on a definition: a const at namespace scope is otherwise private
    // to its source file in C++, and other files couldn't link to it.
    std::snprintf(line, sizeof line,
                  "// Made by ktotam-assets from the game's art: the window icon, %dx%d RGBA.\n"
                  "extern const int windowIconSize = %d;\n"
                  "extern const unsigned char windowIconRgba[] = {",
                  size, size, size);
    std::string s = line;
    // Sixteen values, that is four pixels, go on a line. The break comes before values 0, 16, 32
    // and so on, so the first one also ends the line with the opening brace.
    for (size_t i = 0; i < rgba.size(); ++i) {
        std::snprintf(line, sizeof line, "%s %d,", i % 16 == 0 ? "\n   " : "", rgba[i]);
        s += line;
    }
    // The comma left after the last value is allowed in a C++ initialiser list, so it needs no
    // special case.
    s += "\n};\n";
    return s;
}
