// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 866, UTF-8 and UTF-16: the one table both ways, decoding of bad UTF-8 and of lone
// surrogates, and conversions into buffers that are too small.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/utf16.h"

namespace {

TEST(Codepage, EveryByteGoesToUnicodeAndBack) {
    for (int code = 0; code < 256; ++code) {
        uint32_t u = cp866_to_unicode(static_cast<uint8_t>(code));
        EXPECT_EQ(cp866_from_unicode(u), code) << code;
    }
    EXPECT_EQ(cp866_to_unicode(0x80), 0x0410u); // А
    EXPECT_EQ(cp866_to_unicode(0xEF), 0x044Fu); // я
    EXPECT_EQ(cp866_to_unicode(0xF0), 0x0401u); // Ё
    EXPECT_EQ(cp866_from_unicode(0x20AC), -1);  // € has no code
}

// The upper half of code page 866 as the published chart gives it, sixteen codes a row from
// 0x80; the lower half is ASCII.
TEST(Codepage, TheUpperHalfIsThePublishedChart) {
    const char* chart[8] = {
        "АБВГДЕЖЗИЙКЛМНОП", "РСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдежзийклмноп", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
        "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", "рстуфхцчшщъыьэюя", "ЁёЄєЇїЎў°∙·√№¤■\u00A0",
    };
    for (int row = 0; row < 8; ++row) {
        const char* at = chart[row];
        for (int col = 0; col < 16; ++col) {
            uint32_t expected = 0;
            at += utf8_decode(at, std::strlen(at), &expected);
            int code = 0x80 + row * 16 + col;
            EXPECT_EQ(cp866_to_unicode(static_cast<uint8_t>(code)), expected) << std::hex << code;
            EXPECT_EQ(cp866_from_unicode(expected), code) << std::hex << code;
        }
        EXPECT_EQ(*at, 0) << "row " << row;
    }
    for (int code = 0; code < 0x80; ++code)
        EXPECT_EQ(cp866_to_unicode(static_cast<uint8_t>(code)), static_cast<uint32_t>(code));
}

TEST(Codepage, Utf8DecodingPassesOverBadBytes) {
    struct Case {
        std::string bytes;
        size_t length;
        uint32_t codepoint;
    } cases[] = {
        {"a", 1, 'a'},
        {"\xD0\x94", 2, 0x0414},          // Д
        {"\xE2\x84\x96", 3, 0x2116},      // №
        {"\xF0\x9F\x98\x80", 4, 0x1F600}, // beyond the code page, decoded all the same
        {"\xD0", 1, 0xFFFD},              // cut short
        {"\xD0"
         "a",
         1, 0xFFFD},         // a continuation byte missing: "a" is read next
        {"\x80", 1, 0xFFFD}, // a continuation byte alone
        {"\xFF", 1, 0xFFFD},
        {"\xC0\xAF", 2, 0xFFFD},           // "/" written in two bytes
        {"\xE0\x80\xAF", 3, 0xFFFD},       // and in three
        {"\xF0\x80\x80\xAF", 4, 0xFFFD},   // and in four
        {"\xC2\x80", 2, 0x80},             // the shortest of each length is taken
        {"\xE0\xA0\x80", 3, 0x800},        //
        {"\xF0\x90\x80\x80", 4, 0x10000},  //
        {"\xED\xA0\x80", 3, 0xFFFD},       // a surrogate half
        {"\xF4\x90\x80\x80", 4, 0xFFFD},   // beyond U+10FFFF
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF}, // the last code point
    };
    for (const Case& c : cases) {
        uint32_t cp = 0;
        EXPECT_EQ(utf8_decode(c.bytes.data(), c.bytes.size(), &cp), c.length) << c.bytes;
        EXPECT_EQ(cp, c.codepoint) << c.bytes;
    }
    uint32_t cp = 7;
    EXPECT_EQ(utf8_decode("", 0, &cp), 0u);
}

TEST(Codepage, Utf8OutputNeverSplitsACharacter) {
    const char text[] = {'\x8A', '\xE2', '\xAE', ' ', '\xE2', '\xA0', '\xAC', '?', 0}; // Кто там?
    char out[64];
    cp866_to_utf8(text, out, sizeof out);
    EXPECT_STREQ(out, "Кто там?");
    for (size_t size = 1; size < 16; ++size) {
        std::memset(out, 'x', sizeof out);
        cp866_to_utf8(text, out, size);
        size_t n = std::strlen(out);
        EXPECT_LT(n, size);
        EXPECT_EQ(std::string("Кто там?").compare(0, n, out), 0) << "a whole prefix, size " << size;
    }
}

// Each length of UTF-8 at its edges, decoded back to the code point it was made from.
TEST(Codepage, Utf8EncodingIsTheShortestFormAndDecodesBack) {
    struct Case {
        uint32_t codepoint;
        std::string bytes;
    } cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x0414, "\xD0\x94"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        char out[4] = {};
        size_t n = utf8_encode(c.codepoint, out);
        EXPECT_EQ(std::string(out, n), c.bytes) << std::hex << c.codepoint;
        uint32_t back = 0;
        EXPECT_EQ(utf8_decode(out, n, &back), n);
        EXPECT_EQ(back, c.codepoint);
    }
}

TEST(Codepage, Utf16ConversionsTakeSurrogatePairsAndReplaceWhatIsBroken) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
        std::string back; // the UTF-8 that the UTF-16 gives back
    } cases[] = {
        {"empty", "", u"", ""},
        {"ASCII with a Windows path", "C:\\Users\\a", u"C:\\Users\\a", "C:\\Users\\a"},
        {"Cyrillic and a sign", "Кто там? №", u"Кто там? №", "Кто там? №"},
        {"beyond the basic plane: a pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"the last code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
        {"a malformed byte between letters",
         "a\xFF"
         "b",
         u"a\xFFFD"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"a character cut short at the end", "Д\xD0", u"Д\xFFFD", "Д\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << c.what;
        EXPECT_EQ(utf16_to_utf8(c.utf16), c.back) << c.what;
    }
    // What the system may hand over but UTF-8 cannot hold: a half of a pair alone, or the
    // halves the wrong way round.
    const struct {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    } broken[] = {
        {"a high half at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"a high half before a letter", std::u16string{0xD83D, u'b'},
         "\xEF\xBF\xBD"
         "b"},
        {"a low half alone", std::u16string{u'a', 0xDE00, u'b'},
         "a\xEF\xBF\xBD"
         "b"},
        {"the halves swapped", std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : broken) EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8) << c.what;
}

} // namespace
