/*
 * Turns a solver's printed output into a Report and tests the model in it against a problem.
 * readReport walks the text line by line and lets readModel or readValueLine fill the report's
 * model, and readReportFile fetches the text from a file first. findBrokenLine compares the sizes
 * before it calls holds, because isTrue indexes the model without a check of its own.
 * bruteForceModel uses the same holds, so a found model and a reported one are judged alike.
 */
#include "tools/check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "constraints/line_holds.h"
#include "frontend/input.h"
#include "frontend/reader.h"
#include "global/check.h"

namespace kindsat::tools {

// "1, -1, " as kindsat prints it; spaces do not matter.
static bool readModel(const std::string& text, Model& model) {
    std::istringstream values(text);
    int value;
    char comma;
    while (values >> value) {
        if (!(values >> comma) || comma != ',' || (value != 1 && value != -1)) return false;
        model.push_back(value);
    }
    // Reaching the end means that the values ran out, while text that is not a number stops the
    // loop earlier and leaves eof unset. An empty line gives an empty model.
    return values.eof();
}

// The literals of a v line ("v -1 2 0"), set in model; false when the line is not a list of
// literals or gives a variable both values. Sets done at the final 0.
static bool readValueLine(const std::string& text, Model& model, bool& done) {
    std::istringstream values(text.substr(1));
    long long lit;
    while (!done && values >> lit) {
        if (lit == 0) {
            done = true;
            break;
        }
        // Checked before the number serves as a size, so that a huge literal cannot make the model
        // grow without limit.
        if (lit < -max_number || lit > max_number) return false;
        size_t x = size_t(std::llabs(lit));
        // Variables skipped so far get 0: "v 3" on an empty model gives {0, 0, 1}. A later v line
        // may still fill them.
        if (model.size() < x) model.resize(x, 0);
        int value = lit > 0 ? 1 : -1;
        // Repeating a literal is accepted, its negation is not.
        if (model[x - 1] == -value) return false;
        model[x - 1] = value;
    }
    std::string rest;
    // Nothing may follow the final 0. On a later v line done is already set, so the loop does not
    // run and a literal there is refused here.
    return !(values >> rest);
}

Report readReport(const std::string& out) {
    Report report;
    bool model_line = false, values_done = false;
    std::istringstream in(out);
    std::string text;
    while (std::getline(in, text)) {
        // Lines ending in CR LF would otherwise match none of the verdicts below.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text == "SATISFIABLE" || text == "s SATISFIABLE")
            report.verdict = Verdict::Satisfiable;
        else if (text == "UNSATISFIABLE" || text == "s UNSATISFIABLE")
            report.verdict = Verdict::Unsatisfiable;
        else if (text == "UNKNOWN" || text == "s UNKNOWN")
            report.verdict = Verdict::Unknown;
        else if (text == "MODEL:" && std::getline(in, text)) {
            model_line = true;
            // A second MODEL: line replaces the first, whereas the v lines add to one model, since
            // a model may be spread over several of them.
            report.model.clear();
            if (!readModel(text, report.model))
                report.error = "the MODEL: line is not a list of 1 and -1: " + text;
        } else if (text.size() >= 1 && text[0] == 'v' && (text.size() == 1 || text[1] == ' ')) {
            model_line = report.from_value_lines = true;
            if (!readValueLine(text, report.model, values_done))
                report.error = "the v line is not a list of literals ending in 0: " + text;
        }
    }
    // An error found earlier is kept, as it says more than the absent 0.
    if (report.from_value_lines && !values_done && report.error.empty())
        report.error = "the v lines do not end in 0";
    if (report.verdict == Verdict::Satisfiable && !model_line)
        report.error = "SATISFIABLE without a MODEL: line";
    return report;
}

Report readReportFile(const std::string& path) {
    Input input = readInput(path.c_str());
    if (input.status != InputStatus::Ok) {
        const char* what = input.status == InputStatus::CannotOpen ? "cannot open the report"
                                                                   : "cannot read the report";
        return Report{std::nullopt, {}, false, input.missing.empty() ? what : input.missing};
    }
    // The parser gets a copy in a std::string, so the input buffer can be released right after.
    Report report = readReport(std::string(input.text.data, input.text.length));
    safeFree(input.text.data);
    return report;
}

static bool isTrue(int d, const Model& model) {
    // Needs d nonzero and its variable within the model. An entry of 0 counts as false.
    bool value = model[size_t(std::abs(d) - 1)] > 0;
    return d > 0 ? value : !value;
}

bool holds(const Line& line, const Model& model) {
    return lineHolds(line.kind, line.numbers, [&](int d) { return isTrue(d, model); });
}

std::optional<Broken> findBrokenLine(const Problem& problem, const Model& model) {
    if (int(model.size()) != problem.var_count)
        return Broken{-1, "the model has " + std::to_string(model.size()) + " values for " +
                              std::to_string(problem.var_count) + " variables"};
    for (size_t i = 0; i < problem.lines.size(); i++)
        if (!holds(problem.lines[i], model))
            return Broken{int(i), "constraint " + std::to_string(i + 1) +
                                      " is broken: " + lineText(problem.lines[i])};
    return std::nullopt;
}

std::optional<Model> bruteForceModel(const Problem& problem) {
    // Bounds the search at 2^24 assignments, about 16.8 million.
    KS_CHECK("tools", problem.var_count <= 24);
    Model model(size_t(problem.var_count));
    // Bit x gives the value of variable x + 1, so with two variables bits = 2 means {-1, 1}.
    // Without variables the loop still runs once, on the empty model.
    for (uint64_t bits = 0; bits < (uint64_t(1) << problem.var_count); bits++) {
        for (int x = 0; x < problem.var_count; x++) model[size_t(x)] = (bits >> x) & 1 ? 1 : -1;
        if (std::all_of(problem.lines.begin(), problem.lines.end(),
                        [&](const Line& line) { return holds(line, model); }))
            return model;
    }
    return std::nullopt;
}

} // namespace kindsat::tools
