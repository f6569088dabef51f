/*
 * Expands the option table three times: to set an engine field from a number, to parse a long
 * option from text, and to print the help. Each expansion pastes the row's type name onto set,
 * parse or show, so helpers of one prefix must take their arguments in the same order.
 * KINDSAT_ROW_IN then picks the struct that holds the row's field. Nothing is kept between calls:
 * results go into the caller's structs or to standard output.
 */
#include "options/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kindsat {

namespace {

// The row's name as typed: the field's name with dashes for underscores.
std::string optionName(const char* field) {
    std::string name = field;
    for (char& c : name)
        if (c == '_') c = '-';
    return name;
}

// Each parse takes the text after "=" (null when there is none) and says whether it is a value
// of its row.
bool parseFlag(const char* text, double, double, FlagValue& value) {
    // The field is written before the verdict, so after false its value means nothing: --strict=1
    // sets strict and is still refused.
    value = true;
    return text == nullptr;
}

bool parseSwitch(const char* text, double, double, SwitchValue& value) {
    if (text == nullptr) return false;
    value = std::strcmp(text, "on") == 0;
    return value || std::strcmp(text, "off") == 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool parseInt(const char* text, IntValue min, IntValue max, IntValue& value) {
    // strtoll itself would skip blanks and take a sign, so the first character must be a digit;
    // this also refuses an empty text.
    if (text == nullptr || !isDigit(*text)) return false;
    char* end;
    errno = 0;
    long long parsed = std::strtoll(text, &end, 10);
    value = parsed;
    // The end test refuses 12k. On overflow strtoll returns the largest value, which equals
    // no_count_limit, and only errno tells it from a typed number.
    return *end == 0 && errno == 0 && parsed >= min && parsed <= max;
}

// A decimal number, "5", "0.25" or ".5" (not hexadecimal, no sign or blank).
bool parseReal(const char* text, double min, double max, RealValue& value) {
    // Keeps out the words inf and nan, which strtod accepts. text[1] is read here only after a
    // point, so an empty text stops at its terminator.
    if (text == nullptr || !(isDigit(text[0]) || (text[0] == '.' && isDigit(text[1]))))
        return false;
    char* end;
    errno = 0;
    value = std::strtod(text, &end);
    // strtod reads 0x10 as 16, hence the test for x. 1e3 passes as 1000, while 1e999 overflows and
    // sets errno.
    return *end == 0 && errno == 0 && std::isfinite(value) && text[1] != 'x' && text[1] != 'X' &&
           value >= min && value <= max;
}

bool parseSeconds(const char* text, double min, double max, SecondsValue& value) {
    return parseReal(text, min, max, value);
}

bool parseSearch(const char* text, double, double, SearchValue& value) {
    if (text == nullptr) return false;
    if (std::strcmp(text, "classic") == 0)
        value = Search::Classic;
    else if (std::strcmp(text, "modern") == 0)
        value = Search::Modern;
    else
        return false;
    return true;
}

bool parseFile(const char* text, double, double, FileValue& value) {
    if (text == nullptr || *text == 0) return false;
    value = text;
    return true;
}

// Indexed by the integer value of ProofFormat, in parsing and in help, so the order must follow
// the enumerators.
const char* const proof_format_names[] = {"binary", "text", "veripb"};

bool parseProofFormat(const char* text, double, double, ProofFormatValue& value) {
    if (text == nullptr) return false;
    for (int k = 0; k < 3; k++)
        if (std::strcmp(text, proof_format_names[k]) == 0) {
            value = ProofFormat(k);
            return true;
        }
    return false;
}

// Each set takes setOption's value and says whether it is one of its row.
bool isBit(double value) { return value == 0 || value == 1; }

bool setSwitch(double value, double, double, SwitchValue& field) {
    if (!isBit(value)) return false;
    field = value == 1;
    return true;
}

bool setInt(double value, double min, double max, IntValue& field) {
    // Written as a negation, the range test also refuses NaN, for which both comparisons are
    // false. 2.5 fails because its floor is 2.
    if (!(value >= min && value <= max) || value != std::floor(value)) return false;
    // INT64_MAX as a double rounds up to 2^63, which int64_t cannot hold.
    field = value >= 0x1p63 ? INT64_MAX : IntValue(value);
    return true;
}

bool setReal(double value, double min, double max, RealValue& field) {
    // Infinity passes where the row's maximum is infinite, so time can be set back to no limit
    // here, though parseReal refuses it.
    if (!(value >= min && value <= max)) return false;
    field = value;
    return true;
}

bool setSeconds(double value, double min, double max, SecondsValue& field) {
    return setReal(value, min, max, field);
}

bool setSearch(double value, double, double, SearchValue& field) {
    if (!isBit(value)) return false;
    field = value == 1 ? Search::Modern : Search::Classic;
    return true;
}

// How --help writes a row: its value after the name, its range and a value of it (empty: none
// to show).
struct Shown {
    const char* placeholder;
    std::string range;
    std::string value;
};

std::string numberText(double x) {
    char text[32];
    // Ten significant digits write the largest seed, 2147483646, in full, and 0.95 without a
    // binary tail.
    std::snprintf(text, sizeof text, "%.10g", x);
    return text;
}

std::string rangeText(double min, double max, bool unbounded) {
    if (unbounded) return numberText(min) + " or more";
    return numberText(min) + " to " + numberText(max);
}

// A default below the range leaves the choice to each search.
const char* const unset = "the search's";

Shown showFlag(FlagValue, double, double) { return {"", "", ""}; }
Shown showSwitch(SwitchValue value, double, double) {
    return {"=on|off", "", value ? "on" : "off"};
}
Shown showInt(IntValue value, IntValue min, IntValue max) {
    bool unbounded = max == no_count_limit;
    // phase, with default -1 and minimum 0, shows as the search's; conflicts, at no_count_limit,
    // as none.
    std::string text = value == no_count_limit ? "none"
                       : value < min           ? unset
                                               : std::to_string(value);
    return {"=N", rangeText(double(min), double(max), unbounded), text};
}
Shown showReal(RealValue value, double min, double max) {
    std::string text = std::isinf(value) ? "none" : value < min ? unset : numberText(value);
    return {"=X", rangeText(min, max, std::isinf(max)), text};
}
Shown showSeconds(SecondsValue value, double min, double max) {
    Shown shown = showReal(value, min, max);
    shown.placeholder = "=SECONDS";
    return shown;
}
Shown showSearch(SearchValue value, double, double) {
    return {"=NAME", "", value == Search::Modern ? "modern" : "classic"};
}
Shown showFile(const FileValue&, double, double) { return {"=FILE", "", ""}; }
Shown showProofFormat(ProofFormatValue value, double, double) {
    return {"=FORMAT", "", proof_format_names[int(value)]};
}

struct HelpLine {
    const char* steers;
    std::string option;
    std::string text;
};

HelpLine helpLine(const char* steers, const char* name, const char* help, const Shown& shown,
                  const Shown& library) {
    std::string notes = shown.range;
    if (!shown.value.empty()) notes += (notes.empty() ? "" : "; ") + ("default: " + shown.value);
    // For atmost_counters the notes become "0 or more; default: 20000; library: none". A program
    // row is shown from one object both times, so it gets no library note.
    if (library.value != shown.value) notes += "; library: " + library.value;
    std::string text = help;
    if (!notes.empty()) text += " (" + notes + ")";
    return {steers, "--" + optionName(name) + shown.placeholder, text};
}

} // namespace

// Each engine row becomes an if that returns once the name matches. Program rows expand to
// nothing, so threads is an UnknownName here.
SetResult setSetting(Settings& settings, std::string_view name, double value) {
#define KINDSAT_SET_ROW(option, type, default_value, min, max, steers, help)                       \
    KINDSAT_ROW_IN(steers, ,                                                                       \
                   if (name == optionName(#option)) return set##type(value, double(min),           \
                                                                     double(max), settings.option) \
                       ? SetResult::Set                                                            \
                       : SetResult::BadValue;)
    KINDSAT_OPTIONS(KINDSAT_SET_ROW)
#undef KINDSAT_SET_ROW
    return SetResult::UnknownName;
}

bool parseLongOption(const char* arg, Settings& settings, ProgramOptions& program,
                     std::string& error) {
    // arg must begin with two dashes, which are skipped unread. The split is at the first =, so
    // --proof=a=b names the file a=b. Without = the value is null, while --proof= gives an empty
    // text.
    const char* equals = std::strchr(arg, '=');
    std::string name = equals == nullptr ? arg + 2 : std::string(arg + 2, equals);
    const char* value = equals == nullptr ? nullptr : equals + 1;
// The bounds keep the row's own type here, so an Int limit is compared in 64 bits and not rounded
// through a double as in setSetting. A flag accepts null, so the message about a missing value
// arises only for other types.
#define KINDSAT_PARSE_ROW(option, type, default_value, min, max, steers, help)                     \
    if (name == optionName(#option)) {                                                             \
        if (parse##type(value, min, max, KINDSAT_ROW_IN(steers, program.option, settings.option))) \
            return true;                                                                           \
        error = value == nullptr ? "Option --" + name + " needs a value after ="                   \
                                 : "Bad value for option --" + name + ": " + std::string(value);   \
        return false;                                                                              \
    }
    KINDSAT_OPTIONS(KINDSAT_PARSE_ROW)
#undef KINDSAT_PARSE_ROW
    error = "Unknown option: " + std::string(arg);
    return false;
}

void printOptionLines() {
    const ProgramOptions program;
    const Settings shown = programDefaults(), library = libraryDefaults();
    std::vector<HelpLine> lines;
// Rows are collected first because the table mixes owners: random_decisions, of the modern search,
// stands between two rows of both.
#define KINDSAT_HELP_ROW(option, type, default_value, min, max, steers, help)                      \
    lines.push_back(                                                                               \
        helpLine(#steers, #option, help,                                                           \
                 show##type(KINDSAT_ROW_IN(steers, program.option, shown.option), min, max),       \
                 show##type(KINDSAT_ROW_IN(steers, program.option, library.option), min, max)));
    KINDSAT_OPTIONS(KINDSAT_HELP_ROW)
#undef KINDSAT_HELP_ROW
    const char* sections[][2] = {
        {"program", "Long options, anywhere on the line (the input - is standard input):"},
        {"both", "Settings of both searches (these and those below are also Engine::setOption's):"},
        {"classic", "Settings of the classic search:"},
        {"modern", "Settings of the modern search:"},
    };
    // The first column is compared with the row's steers word, so a new word needs a heading here
    // or its options go unprinted.
    for (const auto& [steers, heading] : sections) {
        std::printf("\n%s\n", heading);
        for (const HelpLine& line : lines)
            if (std::strcmp(line.steers, steers) == 0)
                std::printf("  %-24s %s\n", line.option.c_str(), line.text.c_str());
    }
}

} // namespace kindsat
