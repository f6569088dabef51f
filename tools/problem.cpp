/*
 * Turns problem text or a file into Lines by running the solver's reader with a callback that
 * records each line it accepts. Both entry points share readWith, which also feeds the lines to a
 * second solver to learn where that one becomes unsatisfiable. stopWhereKindsatStops can then cut
 * the result there, and problemText writes lines back out. Code that changes the lines calls
 * countVars afterwards, so that var_count keeps matching them.
 */
#include "tools/problem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "constraints/line_holds.h"
#include "frontend/input.h"
#include "frontend/reader.h"

namespace kindsat::tools {

std::span<const int> literals(const Line& line) { return lineLiterals(line.kind, line.numbers); }

void countVars(Problem& problem) {
    problem.var_count = 0;
    for (const Line& line : problem.lines)
        for (int d : literals(line)) problem.var_count = std::max(problem.var_count, std::abs(d));
}

Problem renumbered(const Problem& problem) {
    Problem out = problem;
    std::map<int, int> number;
    for (Line& line : out.lines) {
        std::span<const int> lits = literals(line);
        // The literals are a read-only view into this line's own numbers, so their offset gives
        // the place to write; numbers outside the view, such as an atmost's bound, stay unchanged.
        size_t first = size_t(lits.data() - line.numbers.data());
        for (size_t k = first; k < first + lits.size(); k++) {
            int& d = line.numbers[k];
            // A variable seen before keeps its number, since emplace changes nothing then:
            // literals 7 -3 -7 become 1 -2 -1.
            auto [it, added] = number.emplace(std::abs(d), int(number.size()) + 1);
            d = d > 0 ? it->second : -it->second;
        }
    }
    countVars(out);
    return out;
}

namespace {

// Every line is kept with its numbers, unless the real kind's check rejects it. Each line also
// goes to the real kind in a solver of its own, which finds the conflict at level 0 where kindsat
// stops reading.
ReadResult readWith(const std::function<ParseStatus(ProblemReader&, Solver&)>& parse) {
    ReadResult result;
    // The callback adds constraints only to kindsat, so a conflict there does not end the parse
    // into S.
    Solver S, kindsat;
    std::unique_ptr<Constraint> real[kind_count];
    for (int k = 0; k < kind_count; k++) real[k].reset(newPrototype(Kind(k)));
    ProblemReader reader;
    registerLineTakers(reader, [&](Solver& reading, Kind kind, Vec<int>& ints) {
        if (!checkLine(kind, reading, ints)) return false;
        result.problem.lines.push_back(Line{kind, std::vector<int>(ints + 0, ints + ints.size())});
        if (kindsat.ok) {
            Constraint* made = nullptr;
            kindsat.ok = real[int(kind)]->create(kindsat, ints, &made);
            if (made != nullptr) kindsat.constraints.push(made);
            if (!kindsat.ok) result.trivial_after = result.problem.lines.size();
        }
        return true;
    });
    ParseStatus status = parse(reader, S);
    if (status == ParseStatus::SyntaxError) result.error = reader.errorText();
    // The reader's last step, on the problem as kindsat builds it.
    if (status == ParseStatus::Ok && kindsat.ok) {
        // Simplifying can find a conflict that no single create reported. By then the whole input
        // has been read, so the count covers every line and a later cut removes none.
        kindsat.simplifyAtRoot();
        if (!kindsat.isOk()) result.trivial_after = result.problem.lines.size();
    }
    countVars(result.problem);
    return result;
}

} // namespace

ReadResult readProblemText(const std::string& text) {
    std::string copy = text; // the reader cuts names out in place; the copy ends in a zero byte
    return readWith([&](ProblemReader& reader, Solver& S) {
        return reader.parseBuffer(copy.data(), copy.size(), S);
    });
}

ReadResult readProblemFile(const std::string& path) {
    Input input = readInput(path.c_str());
    if (input.status != InputStatus::Ok)
        return ReadResult{Problem{}, inputError(input, path.c_str()) + "\n", {}};
    return readWith([&](ProblemReader& reader, Solver& S) {
        return reader.parseAndFree(input.text.data, input.text.length, S);
    });
}

ReadResult stopWhereKindsatStops(ReadResult read) {
    if (read.trivial_after) {
        read.problem.lines.resize(*read.trivial_after);
        read.error.clear();
        countVars(read.problem);
    }
    return read;
}

std::string lineText(const Line& line) {
    std::string text =
        line.kind == Kind::Clause ? "" : std::string("x") + kindName(line.kind) + " ";
    for (int d : line.numbers) text += std::to_string(d) + " ";
    return text + "0";
}

std::string problemText(const Problem& problem) {
    std::string text = "p cnf " + std::to_string(problem.var_count) + " " +
                       std::to_string(problem.lines.size()) + "\n";
    for (const Line& line : problem.lines) text += lineText(line) + "\n";
    return text;
}

} // namespace kindsat::tools
