/*
 * Turns FTP directory listings into ListedEntry values. parseListing cuts the body into lines and
 * hands each to the MLSD parser or to the LIST parser, which tries the Unix form and then the DOS
 * form. A line that a parser cannot read gives nullopt and drops out without ending the listing.
 * Parsing works on views into the caller's text, but names are copied into the entries, so a
 * result outlives the body it came from.
 */
#include "listingparser.h"

#include "pathcheck.h"

#include <array>
#include <cctype>
#include <charconv>

namespace relaycore {

namespace {
std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// The whole view must be one number: "12" gives 12, while "", "12a", "+5" and values too large for
// T give nullopt.
template <class T> std::optional<T> number(std::string_view s)
{
    T value{};
    if (s.empty()) return std::nullopt;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return value;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    // tolower is undefined for negative values, which a plain char from 0x80 up can be, hence the
    // cast.
    for (auto &c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Takes English three-letter names in any case and counts from 0, as tm_mon does; -1 means no
// month.
int monthIndex(std::string_view token)
{
    static constexpr std::array<std::string_view, 12> months = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() != 3) return -1;
    std::string l = lower(token);
    for (size_t i = 0; i < months.size(); ++i)
        if (l == months[i]) return int(i);
    return -1;
}

// month counts from 0. timegm reads the fields as UTC, so the time zone of this machine does not
// shift the result.
int64_t utcSeconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return int64_t(timegm(&tm));
}

struct Token
{
    std::string_view text;
    size_t end; // index just past the token in the line
};

// Splits at runs of blanks and stops after maxTokens. Callers use Token::end to go back to the raw
// line for the name, whose own spaces the splitting would lose.
std::vector<Token> tokens(std::string_view line, size_t maxTokens)
{
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size() && out.size() < maxTokens) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        out.push_back({line.substr(start, i - start), i});
    }
    return out;
}

std::optional<ListedEntry> parseUnix(std::string_view line, std::time_t now)
{
    // Only the first ten characters count, so a mark such as "+" right after them does no harm. A
    // line such as "total 12" ends here.
    auto mode = parseUnixMode(line.substr(0, 10));
    if (!mode) return std::nullopt;
    auto toks = tokens(line, 9);
    // Find "Mon DD HH:MM|YYYY": the size stands just before the month.
    for (size_t i = 2; i + 2 < toks.size(); ++i) {
        // The month is searched for because the number of columns before it varies. In "-rw-r--r--
        // 1 ann staff 120 Mar 5 10:30 a b" it is toks[5], with the size in toks[4] and the time in
        // toks[7]. An owner called "may" is passed over, as no day and size surround it.
        int month = monthIndex(toks[i].text);
        auto day = number<int>(toks[i + 1].text);
        if (month < 0 || !day || *day < 1 || *day > 31) continue;
        auto size = number<uint64_t>(toks[i - 1].text);
        if (!size) continue;
        std::string_view when = toks[i + 2].text;
        ListedEntry e;
        e.size = *size;
        e.permissions = *mode;
        char type = line[0];
        e.isDirectory = type == 'd';
        e.isSymlink = type == 'l';
        if (auto colon = when.find(':'); colon != std::string_view::npos) {
            auto hour = number<int>(when.substr(0, colon));
            auto minute = number<int>(when.substr(colon + 1));
            if (hour && minute) {
                std::tm nowTm{};
                gmtime_r(&now, &nowTm);
                int year = nowTm.tm_year + 1900;
                // The current year is tried first, and the day of slack below allows for servers
                // whose time is ahead of UTC. With now at 10 January 2024, "Dec 30 12:00" first
                // lands in December 2024, which is ahead, and so becomes 2023.
                int64_t t = utcSeconds(year, month, *day, *hour, *minute, 0);
                // Servers leave out the year for the last six months: a date
                // ahead of now belongs to last year.
                if (t > int64_t(now) + 86400) t = utcSeconds(year - 1, month, *day, *hour, *minute, 0);
                e.modified = t;
            }
        } else if (auto year = number<int>(when)) {
            // This form gives a year in place of the time of day, so the entry is dated to
            // midnight.
            e.modified = utcSeconds(*year, month, *day, 0, 0, 0);
        }
        // The name is everything after one separator behind the time field,
        // so names keep their inner and leading spaces.
        size_t nameStart = toks[i + 2].end;
        if (nameStart < line.size() && (line[nameStart] == ' ' || line[nameStart] == '\t')) ++nameStart;
        std::string_view name = line.substr(std::min(nameStart, line.size()));
        if (e.isSymlink) {
            // Only links show a target: "latest -> v2" gives "latest", while a plain file keeps an
            // arrow in its name.
            if (auto arrow = name.find(" -> "); arrow != std::string_view::npos) name = name.substr(0, arrow);
        }
        e.name = std::string(name);
        return e;
    }
    return std::nullopt;
}

std::optional<ListedEntry> parseDos(std::string_view line)
{
    // "01-02-23  10:30AM       <DIR>          name" or "... 1234 name"
    auto toks = tokens(line, 3);
    if (toks.size() < 3) return std::nullopt;
    std::string_view date = toks[0].text;
    std::string_view time = toks[1].text;
    if (date.size() < 8 || (date[2] != '-' && date[2] != '/') || time.find(':') == std::string_view::npos)
        return std::nullopt;
    // The month comes first: "01-02-23" is 2 January 2023. The fields are cut at fixed places, so
    // both need two digits.
    auto month = number<int>(date.substr(0, 2));
    auto day = number<int>(date.substr(3, 2));
    auto year = number<int>(date.substr(6));
    if (!month || !day || !year || *month < 1 || *month > 12) return std::nullopt;
    int y = *year;
    // Two-digit years below 70 belong to 2000 and the rest to 1900: 69 gives 2069, 70 gives 1970.
    // A longer date such as "01-02-1999" has its century already.
    if (date.size() == 8) y += y < 70 ? 2000 : 1900;
    auto colon = time.find(':');
    auto hour = number<int>(time.substr(0, colon));
    std::string_view rest = time.substr(colon + 1);
    std::string_view ampm;
    // "30AM" splits into "30" and "AM"; a 24-hour "30" has no letters and leaves ampm empty.
    if (rest.size() > 2 && std::isalpha(static_cast<unsigned char>(rest[rest.size() - 1]))) {
        ampm = rest.substr(rest.size() - 2);
        rest = rest.substr(0, rest.size() - 2);
    }
    auto minute = number<int>(rest);
    if (!hour || !minute) return std::nullopt;
    int h = *hour;
    std::string ap = lower(ampm);
    // Noon and midnight are the special cases: 12PM stays 12, 12AM becomes 0, and 1PM becomes 13.
    if (ap == "pm" && h < 12) h += 12;
    if (ap == "am" && h == 12) h = 0;

    ListedEntry e;
    std::string_view third = toks[2].text;
    if (lower(third) == "<dir>") {
        e.isDirectory = true;
        // This format shows no permissions, so only the file-type bits are set, here and for files
        // below.
        e.permissions = 040000;
    } else if (auto size = number<uint64_t>(third)) {
        e.size = *size;
        e.permissions = 0100000;
    } else {
        return std::nullopt;
    }
    e.modified = utcSeconds(y, *month - 1, *day, h, *minute, 0);
    // Padding of varying width precedes the name, so all blanks are skipped, not just one as in
    // the Unix form.
    size_t nameStart = toks[2].end;
    while (nameStart < line.size() && (line[nameStart] == ' ' || line[nameStart] == '\t')) ++nameStart;
    e.name = std::string(line.substr(std::min(nameStart, line.size())));
    return e;
}
} // namespace

std::optional<uint32_t> parseUnixMode(std::string_view text)
{
    if (text.size() < 10) return std::nullopt;
    uint32_t mode = 0;
    switch (text[0]) {
    case '-': mode = 0100000; break;
    case 'd': mode = 0040000; break;
    case 'l': mode = 0120000; break;
    case 'c': mode = 0020000; break;
    case 'b': mode = 0060000; break;
    case 'p': mode = 0010000; break;
    case 's': mode = 0140000; break;
    default: return std::nullopt;
    }
    static constexpr char letters[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i) {
        char c = text[size_t(i) + 1];
        // The letters run from the highest bit down: i = 0 is the owner's read bit, 0400, and i =
        // 8 is execute for others, 1.
        uint32_t bit = 1u << (8 - i);
        if (c == letters[i]) {
            mode |= bit;
        } else if (c == '-') {
        } else if ((i == 2 || i == 5) && (c == 's' || c == 'S')) {
            // The letter shares the place of the execute bit: small "s" means both are set,
            // capital "S" only the special one. "-rwsr-xr-x" gives 0104755.
            mode |= (i == 2 ? 04000 : 02000) | (c == 's' ? bit : 0);
        } else if (i == 8 && (c == 't' || c == 'T')) {
            // The sticky bit works the same way: "drwxrwxrwt" gives 041777.
            mode |= 01000 | (c == 't' ? bit : 0);
        } else {
            return std::nullopt;
        }
    }
    return mode;
}

std::optional<ListedEntry> parseMlsdLine(std::string_view line)
{
    line = trimRight(line);
    // The first space ends the facts; everything after it is the name, further spaces included.
    auto space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    std::string_view facts = line.substr(0, space);
    ListedEntry e;
    e.name = std::string(line.substr(space + 1));
    bool typed = false;
    std::optional<uint32_t> unixMode;
    while (!facts.empty()) {
        auto semi = facts.find(';');
        std::string_view fact = facts.substr(0, semi);
        facts = semi == std::string_view::npos ? std::string_view() : facts.substr(semi + 1);
        // Split at the first "=" only, so a value may contain more of them, as
        // "type=OS.unix=slink:/target" does.
        auto eq = fact.find('=');
        if (eq == std::string_view::npos) continue;
        std::string key = lower(fact.substr(0, eq));
        std::string_view value = fact.substr(eq + 1);
        if (key == "type") {
            std::string v = lower(value);
            if (v == "cdir" || v == "pdir") return std::nullopt;
            typed = true;
            e.isDirectory = v == "dir";
            // Only the start is compared, because the link's target may follow it.
            e.isSymlink = v.rfind("os.unix=symlink", 0) == 0 || v.rfind("os.unix=slink", 0) == 0;
        } else if (key == "size" || key == "sizd") {
            if (auto n = number<uint64_t>(value)) e.size = *n;
        } else if (key == "modify" && value.size() >= 14) {
            // Just the first 14 digits are read, so a fraction as in "20240101120000.123" is
            // ignored.
            auto y = number<int>(value.substr(0, 4));
            auto mo = number<int>(value.substr(4, 2));
            auto d = number<int>(value.substr(6, 2));
            auto h = number<int>(value.substr(8, 2));
            auto mi = number<int>(value.substr(10, 2));
            auto s = number<int>(value.substr(12, 2));
            if (y && mo && d && h && mi && s) e.modified = utcSeconds(*y, *mo - 1, *d, *h, *mi, *s);
        } else if (key == "unix.mode") {
            uint32_t m = 0;
            bool ok = !value.empty();
            for (char c : value) {
                if (c < '0' || c > '7') {
                    ok = false;
                    break;
                }
                // Octal digits are gathered by hand: "755" gives 7*64 + 5*8 + 5 = 493.
                m = m * 8 + uint32_t(c - '0');
            }
            if (ok) unixMode = m;
        }
    }
    if (!typed) return std::nullopt;
    // This waits until all facts are read, because the type may follow unix.mode. The file-type
    // bits come from the type fact, not from the server's number: 0755 on a directory gives
    // 040755.
    if (unixMode) e.permissions = (*unixMode & 07777) | (e.isDirectory ? 040000 : e.isSymlink ? 0120000 : 0100000);
    return e;
}

std::optional<ListedEntry> parseListLine(std::string_view line, std::time_t now)
{
    // A carriage return left from a CRLF line would otherwise end up in the name.
    line = trimRight(line);
    if (line.empty()) return std::nullopt;
    if (auto e = parseUnix(line, now)) return e;
    return parseDos(line);
}

std::vector<ListedEntry> parseListing(std::string_view body, bool mlsd, std::time_t now)
{
    std::vector<ListedEntry> out;
    while (!body.empty()) {
        auto nl = body.find('\n');
        // Without a newline nl is npos and substr takes the rest, so an unterminated last line is
        // read too.
        std::string_view line = body.substr(0, nl);
        body = nl == std::string_view::npos ? std::string_view() : body.substr(nl + 1);
        auto entry = mlsd ? parseMlsdLine(line) : parseListLine(line, now);
        // The name check is made here and not in the line parsers, so code that calls those
        // directly has to check names itself.
        if (entry && isSafeEntryName(entry->name)) out.push_back(std::move(*entry));
    }
    return out;
}

} // namespace relaycore
