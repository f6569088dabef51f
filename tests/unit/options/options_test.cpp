// The option table: every row takes the ends of its range and refuses what lies past them, on
// the command line and through Engine::setOption alike, and stores what it took.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kindsat/solver.h"
#include "options/options.h"

using namespace kindsat;

namespace {

// A value as typed after "=" (null: none) or as given to setOption, whether the row takes it,
// and the number it then holds (switches and the search as 0 and 1).
struct Typed {
    const char* text;
    bool taken;
    double holds;
};
struct Given {
    double value;
    bool taken;
};
struct Ends {
    std::vector<std::string> texts; // keeps the storage of Typed::text
    std::vector<Typed> typed;
    std::vector<Given> given;
};

// 17 significant digits bring back the same double, so a neighbour of a limit stays distinct from
// it when typed.
std::string decimal(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

// For limits 2 and 10 the texts are 2, 10, 1, 11 and 2.5. One past INT64_MAX is spelled out, since
// max + 1 would overflow.
Ends endsOf(IntValue min, IntValue max) {
    Ends e;
    e.texts = {std::to_string(min), std::to_string(max), min > 0 ? std::to_string(min - 1) : "-1",
               max < INT64_MAX ? std::to_string(max + 1) : "9223372036854775808",
               std::to_string(min) + ".5"};
    // The pointers reach into the strings of texts, so texts must be complete first and not change
    // after.
    e.typed = {{e.texts[0].c_str(), true, double(min)}, {e.texts[1].c_str(), true, double(max)},
               {e.texts[2].c_str(), false, 0},          {e.texts[3].c_str(), false, 0},
               {e.texts[4].c_str(), false, 0},          {nullptr, false, 0}};
    // Twice max instead of max + 1: near 2^63 a double cannot hold a difference of one.
    e.given = {{double(min), true},      {double(max), true},        {double(min) - 1, false},
               {double(max) * 2, false}, {double(min) + 0.5, false}, {NAN, false}};
    return e;
}

Ends endsOf(double min, double max) {
    Ends e;
    // The nearest doubles outside the range. For min 0 the lower one is a tiny negative number,
    // typed as -0.5 instead.
    double below = std::nextafter(min, -1.0), above = std::nextafter(max, HUGE_VAL);
    // A limit without end takes any finite number; infinity is no number on the line.
    e.texts = {decimal(min), std::isinf(max) ? "1e300" : decimal(max),
               below < 0 ? "-0.5" : decimal(below), std::isinf(max) ? "inf" : decimal(above)};
    e.typed = {{e.texts[0].c_str(), true, min},
               {e.texts[1].c_str(), true, std::isinf(max) ? 1e300 : max},
               {e.texts[2].c_str(), false, 0},
               {e.texts[3].c_str(), false, 0},
               {nullptr, false, 0}};
    // Unlike the command line, setOption takes infinity where the limit has no end; nothing lies
    // above it, so NaN serves as the refused value.
    e.given = {{min, true}, {max, true}, {below, false}, {std::isinf(max) ? NAN : above, false}};
    return e;
}

// On the command line only the two words count, so a typed 1 is refused although setOption takes
// the number 1.
Ends bitEnds(const char* off, const char* on) {
    Ends e;
    e.typed = {
        {off, true, 0}, {on, true, 1}, {"yes", false, 0}, {"1", false, 0}, {nullptr, false, 0}};
    e.given = {{0, true}, {1, true}, {0.5, false}, {2, false}, {-1, false}};
    return e;
}

Ends programEnds(std::vector<Typed> typed) {
    Ends e;
    e.typed = typed;
    e.given = {{0, false}, {1, false}}; // no setting of the engine
    return e;
}

// KINDSAT_CHECK_ROW picks one of these by the row's type. A flag takes no value: the bare option
// sets it and =1 is refused.
Ends endsOfFlag(double, double) { return programEnds({{nullptr, true, 1}, {"1", false, 0}}); }
Ends endsOfSwitch(double, double) { return bitEnds("off", "on"); }
Ends endsOfInt(IntValue min, IntValue max) { return endsOf(min, max); }
Ends endsOfReal(double min, double max) { return endsOf(min, max); }
Ends endsOfSeconds(double min, double max) { return endsOf(min, max); }
Ends endsOfSearch(double, double) { return bitEnds("classic", "modern"); }
Ends endsOfFile(double, double) { return programEnds({{"p.drat", true, 0}, {"", false, 0}}); }
Ends endsOfProofFormat(double, double) {
    return programEnds(
        {{"binary", true, 0}, {"text", true, 1}, {"veripb", true, 2}, {"drat", false, 0}});
}

// The type of the field picks the overload. Formats give their enumerator's value, matching the 0,
// 1 and 2 above; a path has no number and reads as 0.
double number(bool value) { return value ? 1 : 0; }
double number(IntValue value) { return double(value); }
double number(double value) { return value; }
double number(Search value) { return value == Search::Modern ? 1 : 0; }
double number(ProofFormatValue value) { return double(value); }
double number(const std::string&) { return 0; }

std::string optionName(std::string name) {
    for (char& c : name)
        if (c == '_') c = '-';
    return name;
}

// One row: held reads its field as a number.
template <class Held>
void checkRow(const std::string& name, const Ends& ends, bool is_setting, Held held) {
    for (const Typed& t : ends.typed) {
        // Fresh objects for each value, so nothing taken earlier can pass for this one's result.
        Settings settings;
        ProgramOptions program;
        std::string arg = "--" + name;
        if (t.text != nullptr) arg.append("=").append(t.text);
        std::string error;
        EXPECT_EQ(parseLongOption(arg.c_str(), settings, program, error), t.taken) << arg;
        EXPECT_EQ(error.empty(), t.taken) << arg << ": " << error;
        if (t.taken) {
            EXPECT_EQ(held(settings, program), t.holds) << arg;
        }
    }
    for (const Given& g : ends.given) {
        Engine engine;
        // A row that steers the program is unknown to the engine whatever the value, so this is
        // settled before the range.
        ErrorCode expected = !is_setting ? ErrorCode::UnknownOption
                             : g.taken   ? ErrorCode::None
                                         : ErrorCode::BadValue;
        EXPECT_EQ(engine.setOption(name, g.value).code, expected) << name << " " << g.value;
        // setOption gives back only an error code here, so the stored number is read from a
        // Settings filled directly.
        Settings settings;
        if (!g.taken || !is_setting) continue;
        EXPECT_EQ(setSetting(settings, name, g.value), SetResult::Set) << name;
        EXPECT_EQ(held(settings, ProgramOptions()), g.value) << name;
    }
}

} // namespace

TEST(OptionTable, EveryRowTakesItsRangeEndsAndRefusesPastThem) {
// Expands once for each row of KINDSAT_OPTIONS, so a new row is tested without a change here. A
// new row type needs its own endsOf function, or this does not compile. The void casts cover the
// object a row does not read.
#define KINDSAT_CHECK_ROW(option, type, default_value, min, max, steers, help)                     \
    checkRow(optionName(#option), endsOf##type(min, max), std::string(#steers) != "program",       \
             [](const Settings& settings, const ProgramOptions& program) {                         \
                 (void)settings, (void)program;                                                    \
                 return number(KINDSAT_ROW_IN(steers, program.option, settings.option));           \
             });
    KINDSAT_OPTIONS(KINDSAT_CHECK_ROW)
#undef KINDSAT_CHECK_ROW
}
