// SPDX-License-Identifier: GPL-3.0-or-later
// One game's line of JSON, written and read back.
#include "journal/entry.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "journal/folded.h"
#include "platform/codepage.h"

using nlohmann::json;

// Writes a finished game as one JSON object and reads such lines back under strict checks. to_json
// lays out the fields and entry_line makes the line; read_entry_line feeds a line to EntryReader,
// which fills an entry as the parser reports each value and stops at the first one that breaks the
// format. The writer and the reader must agree on names, shapes and limits, or games written here
// would be refused later. Times pass through iso_time and parse_iso_time, and entry_from_json
// sends a JSON value through the same reader.
std::string iso_time(int64_t seconds) {
    // The calendar of the C++ library, the same on every system (not every C library has
    // gmtime_r); years past 9999 do not fit the format.
    using namespace std::chrono;
    constexpr int64_t FIRST = -62167219200; // 0000-01-01T00:00:00Z
    constexpr int64_t LAST = 253402300799;  // 9999-12-31T23:59:59Z
    if (seconds < FIRST || seconds > LAST) return "1970-01-01T00:00:00Z";
    sys_seconds t{std::chrono::seconds{seconds}};
    // floor rounds towards the past, so the time of day stays non-negative before 1970: -1 second
    // gives the day before the epoch and 23:59:59.
    sys_days day = floor<days>(t);
    year_month_day date{day};
    hh_mm_ss time{t - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buf;
}

std::optional<int64_t> parse_iso_time(const std::string& text) {
    int y, mo, d, h, mi, s;
    char z = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &y, &mo, &d, &h, &mi, &s, &z,
                    &used) != 7 ||
        z != 'Z' || static_cast<size_t>(used) != text.size())
        return std::nullopt;
    // The journal writes no leap seconds (iso_time never does), and every day is one of its month.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 ||
        d > DAYS[mo - 1] + (mo == 2 && leap ? 1 : 0) || h > 23 || mi > 59 || s > 59 || h < 0 ||
        mi < 0 || s < 0)
        return std::nullopt;
    // Days from the civil date (the proleptic Gregorian calendar), as timegm would give them.
    int yy = mo <= 2 ? y - 1 : y;
    int era = yy / 400;
    int yoe = yy - era * 400;
    int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    int64_t days = int64_t{era} * 146097 + doe - 719468;
    return days * 86400 + h * 3600 + mi * 60 + s;
}

std::string character_utf8(uint8_t cp866) {
    char bytes[4];
    return std::string(bytes, utf8_encode(cp866_to_unicode(cp866), bytes));
}

void to_json(json& j, const JournalEntry& e) {
    json chars = json::object();
    for (const auto& [c, log] : e.chars) {
        json confused = json::object();
        for (const auto& [typed, n] : log.confused) confused[typed] = n;
        chars[c] = {{"shown", log.shown},
                    {"caught", log.caught},
                    {"missed", log.missed},
                    {"reaction_ms", log.reactionMs},
                    {"confused", confused}};
    }
    j = {{"version", JOURNAL_VERSION},
         {"started", iso_time(e.started)},
         {"seconds", e.seconds},
         {"mode", e.mode},
         {"caught", e.caught},
         {"missed", e.missed},
         {"wrong", e.wrong},
         {"keystrokes_wrong", e.keystrokesWrong},
         {"score", e.score},
         {"record", e.record},
         {"ended", e.ended},
         {"practice", e.practice},
         {"chars", chars}};
    if (e.lesson) {
        j["lesson"] = *e.lesson;
        j["lesson_recent"] = e.lessonRecent;
    }
    // A game without a name has no field: its line is the one every earlier program wrote.
    if (!e.player.empty()) j["player"] = e.player;
}

bool player_name_ok(std::string_view name) {
    return utf8_plain_line(name.data(), name.size(), PLAYER_NAME_MAX);
}

// The indent of -1 keeps the object on a single line; no line end is added.
std::string entry_line(const JournalEntry& entry) {
    json j = entry;
    // Characters outside UTF-8 never get in (they come from the code page), but a line must be
    // written whatever happens: replaced rather than thrown.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

namespace {

constexpr int64_t MAX_COUNT = 1000000;
constexpr int64_t MAX_MS = 86400000;
// A lesson game keeps no more of its last visitors than the lessons count.
constexpr size_t MAX_RECENT = 100;

// Reads one line straight into an entry, event by event, without building the JSON tree: the
// journal of years is read in a blink. Anything not of this version's shape stops it.
class EntryReader : public nlohmann::json_sax<json> {
  public:
    explicit EntryReader(bool totals) : totals_(totals) {}
    JournalEntry entry;
    bool folded = false; // the line of folded totals, not a game

    // A parse that ends well is not enough: a required field may simply be absent, which only the
    // bits in seen_ reveal.
    bool complete() const { return seen_ == ALL && ok_; }

    bool null() override { return scalar(Kind::Null, 0, false); }
    bool boolean(bool v) override { return scalar(Kind::Bool, 0, v); }
    bool number_integer(number_integer_t v) override { return scalar(Kind::Int, v, false); }
    bool number_unsigned(number_unsigned_t v) override {
        if (v > static_cast<uint64_t>(INT64_MAX))
            return scalar(Kind::Int, totals_ ? INT64_MAX : -1, false);
        return scalar(Kind::Int, static_cast<int64_t>(v), false);
    }
    bool number_float(number_float_t, const string_t&) override {
        return scalar(Kind::Other, 0, false);
    }
    bool binary(binary_t&) override { return scalar(Kind::Other, 0, false); }
    bool string(string_t& v) override {
        if (skip_) return true;
        if (depth_ == 1 && key_ == "started") {
            auto t = parse_iso_time(v);
            if (!t) return fail();
            entry.started = *t;
            seen_ |= STARTED;
            return true;
        }
        if (depth_ == 1 && key_ == "player") {
            if (!player_name_ok(v)) return fail();
            entry.player = v;
            return true;
        }
        if (depth_ == 1 && key_ == "ended") {
            if (v != "won" && v != "backspace" && v != "quit") return fail();
            entry.ended = v;
            seen_ |= ENDED;
            return true;
        }
        if (depth_ == 1 && key_ == "lesson") {
            entry.lesson = v;
            return true;
        }
        return scalar(Kind::Other, 0, false);
    }
    bool start_object(std::size_t) override {
        if (skip_) return ++skip_, true;
        if (depth_ == 0) return depth_ = 1, true;
        if (depth_ == 1 && key_ == "chars") return depth_ = 2, seen_ |= CHARS, true;
        if (depth_ == 2 && inArray_) return fail(); // lesson_recent holds numbers only
        if (depth_ == 2) {
            // The journal writes the keys in order: each goes at the end, found there at once.
            log_ = &entry.chars.try_emplace(entry.chars.end(), key_)->second;
            logSeen_ = 0;
            return depth_ = 3, true;
        }
        if (depth_ == 3 && key_ == "confused") return depth_ = 4, logSeen_ |= CONFUSED, true;
        if (depth_ == 1 && key_ == "folded") folded = true;
        if (depth_ == 1 && key_ != "chars" && is_known(key_)) return fail();
        if (depth_ == 1) return skip_ = 1, true; // a field of a later version: passed over
        return fail();
    }
    bool end_object() override {
        if (skip_) return --skip_, true;
        if (depth_ == 3 && logSeen_ != LOG_ALL) return fail();
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (skip_) return ++skip_, true;
        if (depth_ == 3 && key_ == "reaction_ms")
            return depth_ = 4, logSeen_ |= REACTIONS, inArray_ = true, true;
        if (depth_ == 1 && key_ == "lesson_recent") return depth_ = 2, inArray_ = true, true;
        if (depth_ == 1 && !is_known(key_)) return skip_ = 1, true;
        return fail();
    }
    bool end_array() override {
        if (skip_) return --skip_, true;
        inArray_ = false;
        --depth_;
        return true;
    }
    bool key(string_t& k) override {
        if (!skip_) key_ = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return fail();
    }

  private:
    enum class Kind { Null, Bool, Int, Other };
    // One bit for each required field, ALL being their sum. "practice" has none, so a line without
    // it is still complete.
    enum : unsigned {
        VERSION = 1,
        STARTED = 2,
        SECONDS = 4,
        MODE = 8,
        CAUGHT = 16,
        MISSED = 32,
        WRONG = 64,
        KEYS = 128,
        SCORE = 256,
        RECORD = 512,
        ENDED = 1024,
        CHARS = 2048,
        ALL = 4095
    };
    enum : unsigned {
        SHOWN = 1,
        LOG_CAUGHT = 2,
        LOG_MISSED = 4,
        REACTIONS = 8,
        CONFUSED = 16,
        LOG_ALL = 31
    };

    static bool is_known(const std::string& k) {
        for (const char* name : {"version", "started", "seconds", "mode", "caught", "missed",
                                 "wrong", "keystrokes_wrong", "score", "record", "ended",
                                 "practice", "player", "chars", "lesson", "lesson_recent"})
            if (k == name) return true;
        return false;
    }

    // Returning false from an event makes the parser stop; ok_ keeps the refusal for complete().
    bool fail() {
        ok_ = false;
        return false;
    }

    // A count from 0 to the limit into the field, its bit noted.
    template <class Field>
    bool count(Field& field, int64_t v, int64_t limit, unsigned& seen, unsigned bit) {
        if (v < 0 || v > limit) return fail();
        field = static_cast<Field>(v);
        seen |= bit;
        return true;
    }
    // A character's count: a game's from 0 to MAX_COUNT, a line of totals' any, up to COUNT_MAX.
    bool char_count(int64_t& field, int64_t v, unsigned& seen, unsigned bit) {
        return count(field, totals_ ? std::min(v, COUNT_MAX) : v, totals_ ? COUNT_MAX : MAX_COUNT,
                     seen, bit);
    }

    bool scalar(Kind kind, int64_t v, bool b) {
        if (skip_) return true;
        if (depth_ == 1) {
            if (key_ == "record" || key_ == "practice") {
                if (kind != Kind::Bool) return fail();
                (key_ == "record" ? entry.record : entry.practice) = b;
                if (key_ == "record") seen_ |= RECORD;
                return true;
            }
            if (!is_known(key_)) return true; // a later version's field
            if (kind != Kind::Int) return fail();
            if (key_ == "version") {
                if (v != JOURNAL_VERSION) return fail();
                seen_ |= VERSION;
                return true;
            }
            if (key_ == "seconds") return count(entry.seconds, v, 86400 * 366, seen_, SECONDS);
            if (key_ == "mode") return v >= 1 && count(entry.mode, v, 5, seen_, MODE);
            if (key_ == "caught") return count(entry.caught, v, MAX_COUNT, seen_, CAUGHT);
            if (key_ == "missed") return count(entry.missed, v, MAX_COUNT, seen_, MISSED);
            if (key_ == "wrong") return count(entry.wrong, v, MAX_COUNT, seen_, WRONG);
            if (key_ == "keystrokes_wrong")
                return count(entry.keystrokesWrong, v, MAX_COUNT, seen_, KEYS);
            if (key_ == "score") return count(entry.score, v, 65535, seen_, SCORE);
            return fail();
        }
        if (kind != Kind::Int) return fail();
        if (depth_ == 2 && inArray_) {
            if (v < -1 || v > MAX_MS || entry.lessonRecent.size() >= MAX_RECENT) return fail();
            entry.lessonRecent.push_back(static_cast<int>(v));
            return true;
        }
        // A character's numbers come only inside its object, which set log_.
        if (depth_ >= 3 && log_ == nullptr) return fail();
        if (depth_ == 3) {
            if (key_ == "shown") return char_count(log_->shown, v, logSeen_, SHOWN);
            if (key_ == "caught") return char_count(log_->caught, v, logSeen_, LOG_CAUGHT);
            if (key_ == "missed") return char_count(log_->missed, v, logSeen_, LOG_MISSED);
            return fail();
        }
        if (depth_ == 4 && inArray_) {
            if (v < 0 || v > MAX_MS) return fail();
            log_->reactionMs.push_back(static_cast<int>(v));
            return true;
        }
        if (depth_ == 4) {
            unsigned ignored = 0;
            return char_count(log_->confused.try_emplace(log_->confused.end(), key_, 0)->second, v,
                              ignored, 1);
        }
        return fail();
    }

    bool totals_;
    // 0 is outside the object, 1 in the game, 2 in "chars", 3 in one character's log, 4 in its
    // "confused" object or reaction array.
    int depth_ = 0;
    int skip_ = 0;
    bool ok_ = true;
    bool inArray_ = false;
    unsigned seen_ = 0, logSeen_ = 0;
    std::string key_;
    CharacterLog* log_ = nullptr;
};

// The lines this program writes, read at the speed of their bytes: the same events, in the
// same order, as nlohmann's reader gives the handler. What it is not sure of (an escape in a
// string, a number with a fraction or of many digits, a mark of byte order, any error at all)
// makes it give up, and the line is then read again by nlohmann's reader, from its start.
class QuickParser {
  public:
    explicit QuickParser(std::string_view text) : p_(text.data()), end_(p_ + text.size()) {}

    // True when the whole text was one JSON value and the handler took every event of it.
    template <class Sax> bool parse(Sax& sax) {
        constexpr size_t UNKNOWN = static_cast<size_t>(-1); // the size nlohmann passes
        char open[MAX_DEPTH];                               // '{' or '[' for each container
        int depth = 0;
        for (;;) {
            // A value.
            space();
            if (p_ == end_) return false;
            switch (*p_) {
            case '{':
                ++p_;
                if (!sax.start_object(UNKNOWN)) return false;
                space();
                if (p_ < end_ && *p_ == '}') {
                    ++p_;
                    if (!sax.end_object()) return false;
                    break;
                }
                if (depth == MAX_DEPTH) return false;
                open[depth++] = '{';
                if (!key(sax)) return false;
                continue;
            case '[':
                ++p_;
                if (!sax.start_array(UNKNOWN)) return false;
                space();
                if (p_ < end_ && *p_ == ']') {
                    ++p_;
                    if (!sax.end_array()) return false;
                    break;
                }
                if (depth == MAX_DEPTH) return false;
                open[depth++] = '[';
                continue;
            case '"':
                if (!string() || !sax.string(text_)) return false;
                break;
            case 't':
                if (!word("true") || !sax.boolean(true)) return false;
                break;
            case 'f':
                if (!word("false") || !sax.boolean(false)) return false;
                break;
            case 'n':
                if (!word("null") || !sax.null()) return false;
                break;
            default:
                if (!number(sax)) return false;
                break;
            }
            // After a value: the next one of its container, or the container's end.
            for (;;) {
                space();
                if (depth == 0) return p_ == end_;
                if (p_ == end_) return false;
                char c = *p_++;
                if (c == ',') {
                    if (open[depth - 1] == '{' && !key(sax)) return false;
                    break;
                }
                if (c != (open[depth - 1] == '{' ? '}' : ']')) return false;
                --depth;
                if (!(c == '}' ? sax.end_object() : sax.end_array())) return false;
            }
        }
    }

  private:
    static constexpr int MAX_DEPTH = 64;

    void space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }

    bool word(std::string_view w) {
        if (static_cast<size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w)
            return false;
        p_ += w.size();
        return true;
    }

    // A key and its colon.
    template <class Sax> bool key(Sax& sax) {
        space();
        if (p_ == end_ || *p_ != '"' || !string() || !sax.key(text_)) return false;
        space();
        if (p_ == end_ || *p_ != ':') return false;
        ++p_;
        return true;
    }

    // A string, its UTF-8 checked as nlohmann checks it, into text_. The escapes are those
    // the journal writes: one character, or \u and four digits of a character that needs no
    // surrogate pair.
    bool string() {
        text_.clear();
        const char* from = ++p_;
        while (p_ < end_) {
            auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                text_.append(from, p_);
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                text_.append(from, p_);
                if (!escape()) return false;
                from = p_;
            } else if (c < 0x80) {
                ++p_;
            } else {
                size_t n = utf8_length(p_, end_);
                if (n == 0) return false;
                p_ += n;
            }
        }
        return false;
    }

    bool escape() {
        if (end_ - p_ < 2) return false;
        char c = p_[1];
        p_ += 2;
        constexpr std::string_view FROM = "\"\\/bfnrt", TO = "\"\\/\b\f\n\r\t";
        if (size_t i = FROM.find(c); i != std::string_view::npos) {
            text_ += TO[i];
            return true;
        }
        if (c != 'u' || end_ - p_ < 4) return false;
        uint32_t cp = 0;
        for (int i = 0; i < 4; ++i) {
            char h = *p_++;
            int d = h >= '0' && h <= '9'   ? h - '0'
                    : h >= 'a' && h <= 'f' ? h - 'a' + 10
                    : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                           : -1;
            if (d < 0) return false;
            cp = cp * 16 + static_cast<uint32_t>(d);
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        char bytes[4];
        text_.append(bytes, utf8_encode(cp, bytes));
        return true;
    }

    // The bytes of the well-formed UTF-8 character at p, 0 for none (RFC 3629).
    static size_t utf8_length(const char* p, const char* end) {
        auto at = [&](size_t i) { return static_cast<unsigned char>(p[i]); };
        auto in = [&](size_t i, unsigned lo, unsigned hi) {
            return p + i < end && at(i) >= lo && at(i) <= hi;
        };
        unsigned c = at(0);
        if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF) {
            unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
            return in(1, lo, hi) && in(2, 0x80, 0xBF) ? 3 : 0;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
            return in(1, lo, hi) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        }
        return 0;
    }

    // A whole number of up to 18 digits (which any 64-bit integer holds), given as nlohmann
    // gives it: negative ones as integers, the others as unsigned.
    template <class Sax> bool number(Sax& sax) {
        bool negative = *p_ == '-';
        if (negative) ++p_;
        const char* from = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        size_t digits = static_cast<size_t>(p_ - from);
        if (digits == 0 || digits > 18 || (digits > 1 && *from == '0')) return false;
        if (p_ < end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
        int64_t v = 0;
        for (const char* d = from; d < p_; ++d) v = v * 10 + (*d - '0');
        return negative ? sax.number_integer(-v) : sax.number_unsigned(static_cast<uint64_t>(v));
    }

    const char* p_;
    const char* end_;
    std::string text_;
};

} // namespace

LineKind read_entry_line(std::string_view line, JournalEntry& out) {
    {
        EntryReader reader(false);
        if (QuickParser(line).parse(reader) && reader.complete()) {
            out = std::move(reader.entry);
            return LineKind::GAME;
        }
    }
    EntryReader reader(false);
    bool parsed = json::sax_parse(line.begin(), line.end(), &reader);
    if (parsed && reader.complete()) {
        out = std::move(reader.entry);
        return LineKind::GAME;
    }
    // Not a game of ours: is it JSON at all?
    if (!json::accept(line.begin(), line.end())) return LineKind::DAMAGED;
    return LineKind::OTHER;
}

std::optional<JournalEntry> entry_from_json(const json& j, bool totals) {
    if (!j.is_object()) return std::nullopt;
    std::string line = j.dump(-1, ' ', false, json::error_handler_t::replace);
    EntryReader reader(totals);
    if (!json::sax_parse(line, &reader) || !reader.complete()) return std::nullopt;
    return std::move(reader.entry);
}
