// Variables, literals and three-valued truth values. A literal packs its variable and sign
// into one int (2 * var + sign), so every per-literal table is indexed by the code itself.
#pragma once

#include <cstdint>

namespace kindsat {

using Var = int;
constexpr Var var_Undef = -1;

class Lit {
  public:
    int code;

    Lit() = default; // left unset: only for slots written before they are read
    constexpr Lit(Var v, bool negative) : code(v + v + (negative ? 1 : 0)) {}

    constexpr Lit operator~() const { return fromCode(code ^ 1); }
    constexpr bool operator==(Lit q) const { return code == q.code; }
    constexpr bool operator!=(Lit q) const { return code != q.code; }
    constexpr bool operator<(Lit q) const { return code < q.code; }

    static constexpr Lit fromCode(int c) {
        Lit p(0, false);
        p.code = c;
        return p;
    }
};

constexpr bool sign(Lit p) { return p.code & 1; }
constexpr Var var(Lit p) { return p.code >> 1; }
constexpr int index(Lit p) { return p.code; }

constexpr Lit lit_Undef = Lit(var_Undef, false);

// The largest magnitude a problem-file number may have: the largest variable a literal can
// hold, since the code of its negation, 2 * 2^30 - 1, is the largest that fits in an int.
constexpr int max_number = 1 << 30;

// A signed problem-file number d names variable |d| - 1; d <= 0 gives the negative literal.
// Callers keep |d| <= max_number.
constexpr Lit toLit(int d) {
    int m = d < 0 ? -d : d;
    return Lit(m - 1, d <= 0);
}

// The problem-file number of a literal: the inverse of toLit.
constexpr int toNumber(Lit p) { return sign(p) ? -(var(p) + 1) : var(p) + 1; }

class TruthValue {
  public:
    int value;

    constexpr TruthValue() : value(0) {}
    constexpr explicit TruthValue(bool b) : value(2 * int(b) - 1) {}

    static constexpr TruthValue fromInt(int v) {
        TruthValue t;
        t.value = v;
        return t;
    }
    constexpr TruthValue operator~() const { return fromInt(-value); }
    constexpr bool operator==(TruthValue m) const { return value == m.value; }
    constexpr bool operator!=(TruthValue m) const { return value != m.value; }
};

constexpr int asInt(TruthValue l) { return l.value; }

constexpr TruthValue l_True = TruthValue::fromInt(1);
constexpr TruthValue l_False = TruthValue::fromInt(-1);
constexpr TruthValue l_Undef = TruthValue::fromInt(0);

// The written form of a literal in trace lines is "%sx%d" with these two arguments.
inline const char* signText(Lit p) { return sign(p) ? "~" : ""; }

} // namespace kindsat
