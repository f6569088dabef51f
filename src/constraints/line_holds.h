// What a line of each kind says about an assignment, from its numbers alone: the tools check
// models with it, and debug builds of the program and the library check every model they
// answer with.
// Atmost and xor count the set of their literals (a literal given twice counts once, a
// literal and its negation both count); a matrix holds when some row fits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <vector>

#include "constraints/kinds.h"
#include "global/lit.h"

namespace kindsat {

// The signed literals among a line's numbers: all but an atmost's bound and a matrix's column
// count and rows.
inline std::span<const int> lineLiterals(Kind kind, std::span<const int> numbers) {
    switch (kind) {
    case Kind::Clause:
    case Kind::Xor:
        return numbers;
    case Kind::AtMost:
        return numbers.subspan(1);
    case Kind::Matrix:
        return numbers.subspan(1, size_t(numbers[0]));
    }
    return numbers;
}

// is_true(d) tells whether the literal of the signed number d is true.
template <class IsTrue>
bool lineHolds(Kind kind, std::span<const int> numbers, const IsTrue& is_true) {
    std::span<const int> lits = lineLiterals(kind, numbers);
    auto true_count = [&] {
        std::vector<int> set(lits.begin(), lits.end());
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
        return int(std::count_if(set.begin(), set.end(), is_true));
    };
    switch (kind) {
    case Kind::Clause:
        return std::any_of(lits.begin(), lits.end(), is_true);
    case Kind::AtMost:
        return true_count() <= numbers[0];
    case Kind::Xor:
        return true_count() % 2 == 0;
    case Kind::Matrix: {
        size_t ncols = lits.size();
        for (size_t row = ncols + 1; row + ncols <= numbers.size(); row += ncols) {
            bool fits = true;
            for (size_t c = 0; c < ncols && fits; c++)
                fits = numbers[row + c] == 2 || (numbers[row + c] == 3) == is_true(lits[c]);
            if (fits) return true;
        }
        return false;
    }
    }
    return false;
}

// The lines handed to a solver, one block of numbers for all (the kind, the count, the
// numbers, per line): debug builds keep them to check each model they answer with, and the
// program's portfolio builds its other members from them and checks the winner's model.
class LineRecord {
  public:
    void add(Kind kind, std::span<const int> numbers) {
        numbers_.push_back(int(kind));
        numbers_.push_back(int(numbers.size()));
        numbers_.insert(numbers_.end(), numbers.begin(), numbers.end());
    }
    // f(kind, numbers) for each line, in the order they were added.
    template <class F> void forEach(const F& f) const {
        for (size_t at = 0; at < numbers_.size();) {
            Kind kind = Kind(numbers_[at]);
            size_t size = size_t(numbers_[at + 1]);
            f(kind, std::span<const int>(numbers_.data() + at + 2, size));
            at += 2 + size;
        }
    }
    // Whether model (entry x for variable x + 1) gives each of its variables a value, names
    // every variable of the lines and satisfies them all.
    bool heldBy(const Vec<TruthValue>& model) const {
        for (int x = 0; x < model.size(); x++)
            if (model[x] == l_Undef) return false;
        auto is_true = [&](int d) {
            int x = d > 0 ? d - 1 : -d - 1;
            return x < model.size() && (d > 0 ? model[x] : ~model[x]) == l_True;
        };
        bool held = true;
        forEach([&](Kind kind, std::span<const int> numbers) {
            for (int d : lineLiterals(kind, numbers)) held = held && std::abs(d) <= model.size();
            held = held && lineHolds(kind, numbers, is_true);
        });
        return held;
    }

  private:
    std::vector<int> numbers_;
};

} // namespace kindsat
