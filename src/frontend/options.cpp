/*
 * Sorts the command line into long options, parsed into typed fields, and other arguments, kept as
 * indices into argv. The option table is expanded twice, into a chain of name tests and into the
 * lines of help, and each expansion pastes a row's type onto parse or show, so a new value type
 * needs both functions. parseCommandLine keeps the first error beside whatever was read.
 * readClassicOptions works from the collected indices and takes the first to be the input.
 */
#include "frontend/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kindsat {

namespace {

// Each parse takes the text after "=" (null when there is none) and says whether it is a
// value of its type.
bool parseFlag(const char* text, FlagValue& value) {
    value = true;
    return text == nullptr;
}

bool parseSwitch(const char* text, SwitchValue& value) {
    if (text == nullptr) return false;
    // Both "off" and a wrong word store false here, so the return compares again to tell them
    // apart.
    value = std::strcmp(text, "on") == 0;
    return value || std::strcmp(text, "off") == 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number of seconds, "5", "0.25" or ".5" (not hexadecimal, no sign or blank).
bool parseSeconds(const char* text, SecondsValue& value) {
    // strtod by itself would skip blanks and take signs, "inf" and "nan", so the first characters
    // are checked before it runs.
    if (text == nullptr || !(isDigit(text[0]) || (text[0] == '.' && isDigit(text[1]))))
        return false;
    char* end;
    // strtod leaves errno alone on success, so an old error would otherwise refuse a good number.
    errno = 0;
    value = std::strtod(text, &end);
    // The end test refuses "5s" and errno refuses "1e999". strtod reads "0x10" as 16, and as a
    // hexadecimal x can only follow a leading 0, looking at the second character is enough.
    return *end == 0 && errno == 0 && std::isfinite(value) && text[1] != 'x' && text[1] != 'X';
}

bool parseInteger(const char* text, int64_t min, int64_t max, int64_t& value) {
    if (text == nullptr || !isDigit(*text)) return false;
    char* end;
    errno = 0;
    // Base 10 reads "010" as ten, not as octal. On overflow the result is clamped and errno is
    // set; a range test up to INT64_MAX would not notice it.
    long long parsed = std::strtoll(text, &end, 10);
    value = parsed;
    return *end == 0 && errno == 0 && parsed >= min && parsed <= max;
}

bool parseCount(const char* text, CountValue& value) {
    return parseInteger(text, 0, INT64_MAX, value);
}

bool parseSeed(const char* text, SeedValue& value) {
    return parseInteger(text, 1, max_seed, value);
}

bool parseSearch(const char* text, SearchValue& value) {
    if (text == nullptr) return false;
    if (std::strcmp(text, "classic") == 0)
        value = SearchKind::Classic;
    else if (std::strcmp(text, "modern") == 0)
        value = SearchKind::Modern;
    else
        return false;
    return true;
}

bool parseFile(const char* text, FileValue& value) {
    // An empty name is refused because an empty field already means that no file was given.
    if (text == nullptr || *text == 0) return false;
    value = text;
    return true;
}

bool parseProofFormat(const char* text, ProofFormatValue& value) {
    if (text == nullptr) return false;
    value = std::strcmp(text, "text") == 0 ? ProofFormatValue::text : ProofFormatValue::binary;
    return std::strcmp(text, "text") == 0 || std::strcmp(text, "binary") == 0;
}

// The option's name on the command line: the field's name with dashes for underscores.
std::string optionName(const char* field) {
    // The field proof_format is typed as "--proof-format"; the typed name is compared as it is, so
    // "--proof_format" is unknown.
    std::string name = field;
    for (char& c : name)
        if (c == '_') c = '-';
    return name;
}

// How --help writes an option's value and its default: "=SECONDS", "none".
struct Shown {
    const char* value;
    std::string fallback; // empty: no default to show
};
Shown showFlag(FlagValue) { return {"", ""}; }
Shown showSwitch(SwitchValue value) { return {"=on|off", value ? "on" : "off"}; }
Shown showSeconds(SecondsValue value) {
    return {"=SECONDS", std::isinf(value) ? "none" : std::to_string(value)};
}
Shown showCount(CountValue value) {
    return {"=N", value == no_conflict_limit ? "none" : std::to_string(value)};
}
Shown showSeed(SeedValue value) { return {"=N", std::to_string(value)}; }
Shown showSearch(SearchValue value) {
    return {"=NAME", value == SearchKind::Modern ? "modern" : "classic"};
}
Shown showFile(const FileValue&) { return {"=FILE", ""}; }
Shown showProofFormat(ProofFormatValue value) {
    return {"=FORMAT", value == ProofFormatValue::text ? "text" : "binary"};
}

void printOptionLine(const char* name, const Shown& shown, const char* help) {
    std::string option = std::string("--") + name + shown.value;
    std::string fallback = shown.fallback.empty() ? "" : " (default: " + shown.fallback + ")";
    // 21 is the length of the longest options, such as "--proof-format=FORMAT"; a longer one would
    // push its help out of the column.
    std::printf("  %-21s %s%s\n", option.c_str(), help, fallback.c_str());
}

// The long option arg, "--name" or "--name=value": false when the name is unknown or the
// value is not one of its type, with the message in error.
bool parseLongOption(const char* arg, LongOptions& options, std::string& error) {
    // The first "=" splits, so "--proof=a=b" names the file "a=b".
    const char* equals = std::strchr(arg, '=');
    std::string name = equals == nullptr ? arg + 2 : std::string(arg + 2, equals);
    const char* value = equals == nullptr ? nullptr : equals + 1;
// A matching row always returns, so the code after the table runs only for unknown names. value is
// null for "--time" but an empty text for "--time=", hence the two messages. A repeated option
// keeps its last value.
#define KINDSAT_PARSE_OPTION(option, type, default_value, help)                                    \
    if (name == optionName(#option)) {                                                             \
        if (parse##type(value, options.option)) return true;                                       \
        error = value == nullptr ? "Option --" + name + " needs a value after ="                   \
                                 : "Bad value for option --" + name + ": " + std::string(value);   \
        return false;                                                                              \
    }
    KINDSAT_LONG_OPTIONS(KINDSAT_PARSE_OPTION)
#undef KINDSAT_PARSE_OPTION
    error = "Unknown option: " + std::string(arg);
    return false;
}

} // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], "--", 2) != 0) {
            line.arguments.push_back(i);
            continue;
        }
        line.any_long = true;
        // After an error later long options are not parsed, but the loop still collects the other
        // arguments.
        if (line.error.empty()) parseLongOption(argv[i], line.options, line.error);
    }
    return line;
}

void printUsage(const char* program) {
    std::printf("Program usage: \n\n");
    std::printf("%s <input> [-v <level>]\n\n", program);
    std::printf("<input> - name of input file.\n");
    std::printf("<level> - number, determines program verbosity. When level=0 (default)\t\t\t   "
                "program prints just summary, when level=2 all information is printed.\n");
}

void printLongOptions() {
    std::printf("\nLong options, anywhere on the line (the input - is standard input):\n");
    // Fresh options hold the table's defaults, whatever was typed.
    LongOptions defaults;
#define KINDSAT_HELP_LINE(option, type, default_value, help)                                       \
    printOptionLine(optionName(#option).c_str(), show##type(defaults.option), help);
    KINDSAT_LONG_OPTIONS(KINDSAT_HELP_LINE)
#undef KINDSAT_HELP_LINE
}

int readClassicOptions(char** argv, const std::vector<int>& arguments, const char* prefix) {
    int verbosity = 0;
    // The lone "-" warning has no line break; a prefixed report must start its next line anew.
    const char* after_dash = *prefix == 0 ? "" : "\n";
    for (size_t k = 1; k < arguments.size(); k++) {
        int i = arguments[k];
        const char* arg = argv[i];
        if (arg[0] == '-') {
            if (arg[1] == 0)
                std::printf("%sWarning, %i. parameter is incorrect, equal to \"-\".n%s", prefix, i,
                            after_dash);
            else if (arg[1] == 'v' || arg[1] == 'V') {
                // The level is the next argument that is not a long option: "-v --strict 2" gives
                // level 2. Taking it here also keeps it from being reported as unknown.
                if (++k >= arguments.size())
                    std::printf("%sWarning, last parametr has no argument, ignored.\n", prefix);
                else
                    verbosity = int(std::strtol(argv[arguments[k]], nullptr, 10));
            }
        } else
            std::printf("%sWarning, %i. argument is unknown (equal to \"%s\"). Argument ignored.\n",
                        prefix, i, arg);
    }
    return verbosity;
}

} // namespace kindsat
