// The reader in process, with prototypes that only record what they are handed: which kind
// got which numbers, so the cutting of the text is seen apart from what the kinds make of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "constraints/kinds.h"
#include "frontend/reader.h"
#include "support/run.h"

using namespace kindsat;

namespace {

struct Record {
    std::string kind;
    std::vector<int> numbers;
    bool operator==(const Record&) const = default;
};

void PrintTo(const Record& r, std::ostream* os) {
    *os << r.kind << "{";
    for (int n : r.numbers) *os << " " << n;
    *os << " }";
}

class Recorder : public Constraint {
  public:
    Recorder(const char* kind, std::vector<Record>& log) : kind(kind), log(log) {}
    bool create(Solver&, Vec<int>& ints, Constraint** out) override {
        *out = nullptr;
        log.push_back(Record{kind, std::vector<int>(ints + 0, ints + ints.size())});
        return true;
    }
    void remove(Solver&, bool) override {}
    bool propagate(Solver&, Lit, bool&) override { return true; }
    void explain(Solver&, Lit, Vec<Lit>&) override {}
    void explainBefore(Solver&, Lit, Vec<Lit>&) override {}
    const char* name() override { return kind; }

  private:
    const char* kind;
    std::vector<Record>& log;
};

void registerRecorders(ProblemReader& reader, std::vector<Record>& log) {
    for (const char* kind : kind_names) reader.registerKind(new Recorder(kind, log));
}

struct Parsed {
    ParseStatus status;
    std::vector<Record> records;
    std::string error; // errorText after a syntax error
};

Parsed parse(const std::string& text) {
    // Exactly the text and its zero byte on the heap, as readFile leaves it, so a sanitizer
    // build sees any read past the end.
    std::vector<char> block(text.size() + 1, 0);
    std::copy(text.begin(), text.end(), block.begin());
    Solver S;
    ProblemReader reader;
    Parsed p;
    registerRecorders(reader, p.records);
    p.status = reader.parseBuffer(block.data(), text.size(), S);
    if (p.status == ParseStatus::SyntaxError) p.error = reader.errorText();
    return p;
}

// A pseudo-Boolean problem: its first line, then the lines given.
Parsed parseOpb(const std::string& lines) {
    return parse("* #variable= 5 #constraint= 1\n" + lines);
}

using R = std::vector<Record>;
const ParseStatus Ok = ParseStatus::Ok, Syntax = ParseStatus::SyntaxError;
const std::string nul(1, '\0');

} // namespace

TEST(Reader, TextsAndWhatTheKindsGet) {
    struct Case {
        std::string text;
        ParseStatus status;
        R records;
        std::string error; // the message after "PARSE ERROR! "
    } cases[] = {
        {"", Ok, {}, ""},
        {"p cnf 3 2\nc any words\n", Ok, {}, ""},
        {"1 -3 0\n", Ok, {{"clause", {1, -3}}}, ""},
        {"xatmost 2 1 2 3 0", Ok, {{"atmost", {2, 1, 2, 3}}}, ""},
        {"xxor 1 2 3 0", Ok, {{"xor", {1, 2, 3}}}, ""},
        {"xmatrix 2 1 2 3 1 1 3 0", Ok, {{"matrix", {2, 1, 2, 3, 1, 1, 3}}}, ""},
        {"2 3 0 -1 0", Ok, {{"clause", {2, 3}}, {"clause", {-1}}}, ""},
        {"4 5\n6 0", Ok, {{"clause", {4, 5, 6}}}, ""},
        {"1\t\v\f\r\n2 0\r\n", Ok, {{"clause", {1, 2}}}, ""},
        {"1 2 0 c note 3 0\n4 0", Ok, {{"clause", {1, 2}}, {"clause", {4}}}, ""},
        {"1 2 c 3 0", Syntax, {}, "Unexpected char: c"},
        {"x atmost 1 2 0", Syntax, {}, "Unexpected char: a"},
        {"xclause1 2 0 3 0", Ok, {{"clause", {3}}}, ""},
        {"x 2 0 3 0", Ok, {{"clause", {3}}}, ""},
        {"xatmost\n3 1 2 3 4 0", Ok, {{"atmost", {3, 1, 2, 3, 4}}}, ""},
        {"xatmost-1 2 0", Ok, {{"atmost", {1, 2}}}, ""},
        {"xatmost 0 1 2 0", Ok, {{"atmost", {}}, {"clause", {1, 2}}}, ""},
        {"1 -0 2 0", Ok, {{"clause", {1}}, {"clause", {2}}}, ""},
        {"007 +5 0", Ok, {{"clause", {7, 5}}}, ""},
        {"1-2 0", Ok, {{"clause", {1, -2}}}, ""},
        {"--1 0", Syntax, {}, "Unexpected char: -"},
        {"+-1 0", Syntax, {}, "Unexpected char: -"},
        {"- 1 0", Syntax, {}, "Unexpected char:  "},
        {"3 0 1 2", Syntax, {{"clause", {3}}}, "Unexpected char: " + nul},
        {"xclause", Syntax, {}, "Unexpected char: " + nul},
        {"q 1 0", Syntax, {}, "Unexpected char: q"},
        // The largest number a literal can hold, in both signs.
        {"1073741824 -1073741824 0", Ok, {{"clause", {1073741824, -1073741824}}}, ""},
        {"1073741825 0", Syntax, {}, "Number out of range"},
        {"1 -1073741825 0", Syntax, {}, "Number out of range"},
        {"99999999999999999999 0", Syntax, {}, "Number out of range"},
        {"xatmost 2000000000 1 2 0", Syntax, {}, "Number out of range"},
        {"p cnf 99999999999 1\nc 99999999999\n1 0", Ok, {{"clause", {1}}}, ""},
        // A zero byte before the end is an ordinary byte, not the end of the text.
        {"1 0" + nul + "-1 0", Syntax, {{"clause", {1}}}, "Unexpected char: " + nul},
        {"1 " + nul + " 2 0", Syntax, {}, "Unexpected char: " + nul},
        {"c a" + nul + "b\n1 0\n", Ok, {{"clause", {1}}}, ""},
        {"xatmost" + nul + "2 1 0", Ok, {{"atmost", {2, 1}}}, ""},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.text);
        EXPECT_EQ(p.status, c.status) << testing::PrintToString(c.text);
        EXPECT_EQ(p.records, c.records) << testing::PrintToString(c.text);
        std::string text = c.error.empty() ? "" : "PARSE ERROR! " + c.error + "\n";
        EXPECT_EQ(p.error, text) << testing::PrintToString(c.text);
    }
}

// Each OPB constraint as the clauses and atmost lines that hold it, and the errors: the text
// after "PARSE ERROR! " or, for what is read but cannot be held, "ERROR! ".
TEST(Reader, PseudoBooleanConstraints) {
    struct Case {
        std::string lines;
        ParseStatus status;
        R records;
        std::string error;
    } cases[] = {
        {"* a comment\n", Ok, {}, ""},
        {"+1 x1 +1 x2 >= 1 ;", Ok, {{"clause", {1, 2}}}, ""},
        {"1 x1 1 ~x2 >= 1;", Ok, {{"clause", {1, -2}}}, ""},
        // At least 2 of 3 is at most 1 of the negations; <= is an atmost line as it stands.
        {"+1 x1 +1 x2 +1 x3 >= 2 ;", Ok, {{"atmost", {1, -1, -2, -3}}}, ""},
        {"+1 x1 +1 x2 +1 x3 <= 1 ;", Ok, {{"atmost", {1, 1, 2, 3}}}, ""},
        {"+1 x1 +1 x2 +1 x3 = 1 ;", Ok, {{"clause", {1, 2, 3}}, {"atmost", {1, 1, 2, 3}}}, ""},
        // A negative coefficient moves to the negated literal: -x1 - x2 >= -1 is ~x1 + ~x2 >= 1.
        {"-1 x1 -1 x2 >= -1 ;", Ok, {{"clause", {-1, -2}}}, ""},
        {"-1 ~x1 +1 x2 >= 0 ;", Ok, {{"clause", {1, 2}}}, ""},
        // Equal coefficients divide out, those above the degree are cut to it.
        {"+3 x1 +3 x2 +3 x3 >= 4 ;", Ok, {{"atmost", {1, -1, -2, -3}}}, ""},
        {"+5 x1 +2 x2 +2 x3 >= 2 ;", Ok, {{"clause", {1, 2, 3}}}, ""},
        {"+1 x1 +1 x2 >= 2 ;", Ok, {{"clause", {1}}, {"clause", {2}}}, ""},
        // A variable twice: its coefficients add up, x and ~x make a constant.
        {"+1 x1 +1 x1 >= 2 ;", Ok, {{"clause", {1}}}, ""},
        {"+1 x1 +1 ~x1 +1 x2 >= 2 ;", Ok, {{"clause", {2}}}, ""},
        {"+1 x1 >= 0 ;", Ok, {}, ""},
        // Beyond reach: the empty clause.
        {">= 1 ;", Ok, {{"clause", {}}}, ""},
        {"+1 x1 +1 x2 >= 3 ;", Ok, {{"clause", {}}}, ""},
        {"+9223372036854775807 x1 +9223372036854775807 x2 >= 9223372036854775807 ;",
         Ok,
         {{"clause", {1, 2}}},
         ""},
        {"+1 x1\n+1 x2\n>=\n1\n;", Ok, {{"clause", {1, 2}}}, ""},
        // Refused: what no kind holds.
        {"min: +1 x1 ;\n",
         Syntax,
         {},
         "ERROR! Line 2: an objective is not supported: kindsat "
         "decides satisfiability only"},
        {"+1 x1 +2 x2 >= 2 ;",
         Syntax,
         {},
         "ERROR! Line 2: a constraint whose coefficients are "
         "not all equal is not supported (only cardinality "
         "constraints and clauses are)"},
        {"+18446744073709551616 x1 >= 1 ;",
         Syntax,
         {},
         "ERROR! Line 2: a coefficient beyond 64 bits is not supported"},
        {"+1 x1 x2 >= 1 ;", Syntax, {}, "ERROR! Line 2: a product of variables is not supported"},
        // Malformed.
        {"+1 x1 >= 1", Syntax, {}, "PARSE ERROR! Line 2: expected ; after the degree"},
        {"+1 x1 > 1 ;",
         Syntax,
         {},
         "PARSE ERROR! Line 2: expected a coefficient or a relation (>=, <=, =)"},
        {"+1 y1 >= 1 ;",
         Syntax,
         {},
         "PARSE ERROR! Line 2: expected a variable (x1, ~x1) after a coefficient"},
        {"+1 x0 >= 1 ;", Syntax, {}, "PARSE ERROR! Line 2: Number out of range"},
        {"+1 x1073741825 >= 1 ;", Syntax, {}, "PARSE ERROR! Line 2: Number out of range"},
        {"+1 x1 >= ;", Syntax, {}, "PARSE ERROR! Line 2: expected the degree"},
    };
    for (const Case& c : cases) {
        Parsed p = parseOpb(c.lines);
        EXPECT_EQ(p.status, c.status) << c.lines;
        EXPECT_EQ(p.records, c.records) << c.lines;
        EXPECT_EQ(p.error, c.error.empty() ? "" : c.error + "\n") << c.lines;
    }
    // A '*' that does not start the OPB line is the classic reader's.
    EXPECT_EQ(parse("* 1 0\n").error, "PARSE ERROR! Unexpected char: *\n");
    EXPECT_EQ(parse("1 0\n* #variable= 1 #constraint= 0\n").error,
              "PARSE ERROR! Unexpected char: *\n");
}

TEST(Reader, ConflictStopsTheParse) {
    std::vector<Record> log;
    class Refuser : public Recorder {
      public:
        using Recorder::Recorder;
        bool create(Solver& S, Vec<int>& ints, Constraint** out) override {
            Recorder::create(S, ints, out);
            return false;
        }
    };
    Solver S;
    ProblemReader reader;
    reader.registerKind(new Recorder("clause", log));
    reader.registerKind(new Refuser("atmost", log));
    std::string text = "1 0\nxatmost 1 0\n2 0\nq";
    EXPECT_EQ(reader.parseBuffer(text.data(), text.size(), S), ParseStatus::Unsatisfiable);
    EXPECT_FALSE(S.ok);
    EXPECT_EQ(log, (R{{"clause", {1}}, {"atmost", {1}}}));
}

TEST(Reader, Registry) {
    std::vector<Record> first, second;
    Solver S;
    ProblemReader reader;
    Recorder* proto = new Recorder("clause", first);
    reader.registerKind(proto);
    reader.registerKind(proto);
    EXPECT_EQ(reader.prototypes.size(), 1);
    reader.registerKind(new Recorder("clause", second));
    EXPECT_EQ(reader.prototypes.size(), 2);
    std::string text = "1 2 0";
    EXPECT_EQ(reader.parseBuffer(text.data(), text.size(), S), ParseStatus::Ok);
    EXPECT_EQ(first, (R{{"clause", {1, 2}}}));
    EXPECT_EQ(second, R{});
}

// More than two 64 KiB pieces, so the block grows while it is read and the pieces join.
TEST(Reader, FileReadInPieces) {
    std::string text;
    const int lines = 40000;
    for (int i = 1; i <= lines; i++) text += std::to_string(i) + " -" + std::to_string(i) + " 0\n";
    test::TempFile file(text);
    FILE* f = std::fopen(file.path().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Solver S;
    ProblemReader reader;
    std::vector<Record> log;
    registerRecorders(reader, log);
    EXPECT_EQ(reader.parseFile(f, S), ParseStatus::Ok);
    std::fclose(f);
    ASSERT_EQ(log.size(), size_t(lines));
    for (int i = 0; i < lines; i++)
        if (log[i].numbers != std::vector<int>{i + 1, -(i + 1)}) FAIL() << "line " << i + 1;
}
