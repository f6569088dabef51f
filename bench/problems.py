"""The problems of the bench studies: writers, seeded generators, the studies' sets of
generated problems, and the public corpus.

Every problem is built by one function that calls Writer methods; running it with a
NativeWriter gives the kind-line variant, with a CnfWriter the plain CNF one, which encodes
each kind into clauses with fresh variables numbered after the problem's own. Each problem's
random generator is seeded from its family, name and the base seed (or from a seed of its
own), so a file never depends on which other problems were made.

    python3 bench/problems.py [--families a,b] [--hard] [--seed N] [--out DIR]
"""

import argparse
import csv
import hashlib
import itertools
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEFAULT_OUT = os.path.join(HERE, "results", "tmp", "problems")
# The public benchmark problems (a folder with their manifest.tsv) are read by path, never
# copied; the CMake setting of the same name takes its default from this variable too.
CORPUS = os.environ.get("KINDSAT_CORPUS_DIR") or os.path.normpath(os.path.join(ROOT, "..", "shared", "corpus"))

# --- writers ------------------------------------------------------------------------------

# At-most-one over this many literals or fewer is encoded pairwise, the classic
# form (so the pigeon-hole CNF is the usual one); longer or k>1 uses a
# sequential counter, which stays linear.
PAIRWISE_MAX = 10


class Writer:
    def __init__(self, nvars):
        self.nvars = nvars
        self.lines = []
        self.count = 0

    def comment(self, text):
        self.lines.append("c " + text + "\n")

    def clause(self, lits):
        self.lines.append(" ".join(map(str, lits)) + " 0\n")
        self.count += 1

    def text(self):
        head = "p cnf %d %d\n" % (self.nvars, self.count)
        comments = [l for l in self.lines if l.startswith("c ")]
        body = [l for l in self.lines if not l.startswith("c ")]
        return "".join(comments) + head + "".join(body)

    def save(self, path):
        with open(path, "w") as f:
            f.write(self.text())


class NativeWriter(Writer):
    def atmost(self, k, lits):
        self._kind("xatmost", [k] + list(lits))

    def xor(self, lits):
        self._kind("xxor", lits)

    def matrix(self, cols, rows):
        nums = [len(cols)] + list(cols)
        for row in rows:
            nums.extend(row)
        self._kind("xmatrix", nums)

    def _kind(self, word, nums):
        self.lines.append(word + " " + " ".join(map(str, nums)) + " 0\n")
        self.count += 1


class CnfWriter(Writer):
    def fresh(self):
        self.nvars += 1
        return self.nvars

    def atmost(self, k, lits):
        lits = list(lits)
        n = len(lits)
        if k >= n:
            return
        if k == 0:
            for l in lits:
                self.clause([-l])
            return
        if k == 1 and n <= PAIRWISE_MAX:
            for a, b in itertools.combinations(lits, 2):
                self.clause([-a, -b])
            return
        # Sinz's sequential counter: s[i][j] means at least j+1 of lits[0..i]
        # are true.
        prev = None
        for i in range(n - 1):
            x = lits[i]
            cur = [self.fresh() for _ in range(k)]
            self.clause([-x, cur[0]])
            if prev is None:
                for j in range(1, k):
                    self.clause([-cur[j]])
            else:
                for j in range(k):
                    self.clause([-prev[j], cur[j]])
                for j in range(1, k):
                    self.clause([-x, -prev[j - 1], cur[j]])
                self.clause([-x, -prev[k - 1]])
            prev = cur
        self.clause([-lits[n - 1], -prev[k - 1]])

    def xor(self, lits):
        # Even parity. Cut long xors into pieces of three with a fresh
        # variable carrying the partial parity.
        lits = list(lits)
        while len(lits) > 3:
            t = self.fresh()
            self._xor_direct([lits[0], lits[1], t])  # t = lits[0] ^ lits[1]
            lits = [t] + lits[2:]
        self._xor_direct(lits)

    def _xor_direct(self, lits):
        # One clause excludes each assignment of odd parity.
        n = len(lits)
        for signs in itertools.product((False, True), repeat=n):
            if sum(signs) % 2 == 1:
                self.clause([-l if s else l for l, s in zip(lits, signs)])

    def matrix(self, cols, rows):
        rows = [list(r) for r in rows]
        if is_one_hot(cols, rows):
            self.clause(cols)
            self.atmost(1, cols)
            return
        # General table: one selector per row; the chosen row fixes its
        # definite entries.
        sels = []
        for row in rows:
            y = self.fresh()
            sels.append(y)
            for c, e in zip(cols, row):
                if e == 3:
                    self.clause([-y, c])
                elif e == 1:
                    self.clause([-y, -c])
        self.clause(sels)


def is_one_hot(cols, rows):
    n = len(cols)
    if len(rows) != n:
        return False
    for i, row in enumerate(rows):
        if row != [3 if j == i else 1 for j in range(n)]:
            return False
    return True


def one_hot_rows(n):
    return [[3 if j == i else 1 for j in range(n)] for i in range(n)]



# --- problems -----------------------------------------------------------------------------

BOTH = ("native", "cnf")


class Problem:
    """One problem. made is what a generator returns: (variables, build) or (variables,
    build, verdict). expected is 'SAT', 'UNSAT' or None (unknown until a solver has solved
    it). variants are the files written: a problem without kind lines has only 'cnf'. seed,
    when given, seeds the problem's generator in place of its family, name and base seed."""

    def __init__(self, family, name, made=None, expected=None, variants=BOTH, seed=None):
        self.family = family
        self.name = name
        self.nvars, self.build = made[:2] if made else (None, None)
        self.verdict = made[2] if made and len(made) > 2 else None
        self.expected = expected
        self.variants = variants
        self.seed = seed
        self.paths = {}

    @property
    def key(self):
        return self.family + "/" + self.name


def random_clause(rng, n, k=3):
    """k distinct variables out of n, each of random sign."""
    return [v if rng.random() < 0.5 else -v for v in rng.sample(range(1, n + 1), k)]


# --- generators ---------------------------------------------------------------------------


def random3(n):
    def build(w, rng):
        w.comment("uniform random 3-SAT, %d variables, ratio 4.26" % n)
        for _ in range(round(4.26 * n)):
            w.clause(random_clause(rng, n))

    return n, build


def colouring(n):
    # Random graph of n vertices and round(2.3 n) distinct edges, to be coloured with 3
    # colours: near the threshold of 3-colourability (average degree about 4.7). c(v, k) true
    # when vertex v has colour k; at least and at most one colour per vertex, and the two ends
    # of an edge never share one. Plain clauses, no symmetry breaking.
    def c(v, k):
        return 3 * v + k + 1

    def build(w, rng):
        m = round(2.3 * n)
        assert m <= n * (n - 1) // 2, "a graph of %d vertices has no %d distinct edges" % (n, m)
        w.comment("3-colouring of a random graph, %d vertices, %d edges" % (n, m))
        edges = set()
        while len(edges) < m:
            a, b = sorted(rng.sample(range(n), 2))
            edges.add((a, b))
        for v in range(n):
            w.clause([c(v, k) for k in range(3)])
            for k in range(3):
                for l in range(k + 1, 3):
                    w.clause([-c(v, k), -c(v, l)])
        for a, b in sorted(edges):
            for k in range(3):
                w.clause([-c(a, k), -c(b, k)])

    return 3 * n, build


def hole(n, cap=1, functional=False, onto=False):
    # cap*n+1 pigeons, n holes of cap places each; p(i, h) true when pigeon i sits in hole h.
    # functional: each pigeon in at most one hole; onto: each hole holds some pigeon.
    pigeons = cap * n + 1

    def p(i, h):
        return i * n + h + 1

    def build(w, rng):
        variant = "".join(", " + v for v, on in (("functional", functional), ("onto", onto)) if on)
        places = " of %d places" % cap if cap > 1 else ""
        w.comment("pigeon hole: %d pigeons, %d holes%s%s" % (pigeons, n, places, variant))
        for i in range(pigeons):
            w.clause([p(i, h) for h in range(n)])
            if functional:
                w.atmost(1, [p(i, h) for h in range(n)])
        for h in range(n):
            w.atmost(cap, [p(i, h) for i in range(pigeons)])
            if onto:
                w.clause([p(i, h) for i in range(pigeons)])

    return pigeons * n, build


def relativised_hole(n, rests):
    # n+1 pigeons, each in one of rests resting places, at most one pigeon a place; an occupied
    # place sends its pigeon to one of n holes, at most one place a hole (Atserias, Lauria and
    # Nordstrom 2016). Variables: r(i, j) pigeon i rests at j, q(j) place j is occupied, s(j, h)
    # place j sends to hole h.
    pigeons = n + 1

    def r(i, j):
        return i * rests + j + 1

    def q(j):
        return pigeons * rests + j + 1

    def s(j, h):
        return pigeons * rests + rests + j * n + h + 1

    def build(w, rng):
        w.comment("relativised pigeon hole: %d pigeons, %d resting places, %d holes" % (pigeons, rests, n))
        for i in range(pigeons):
            w.clause([r(i, j) for j in range(rests)])
        for j in range(rests):
            w.atmost(1, [r(i, j) for i in range(pigeons)])
            for i in range(pigeons):
                w.clause([-r(i, j), q(j)])
            w.clause([-q(j)] + [s(j, h) for h in range(n)])
        for h in range(n):
            w.atmost(1, [s(j, h) for j in range(rests)])

    return pigeons * rests + rests + rests * n, build


def subset_cardinality(n):
    # A random 4-regular bipartite graph of n rows and n columns and one edge more (Miksa and
    # Nordstrom 2014): a variable per edge, each row at least half of its edges true (rounded
    # up), each column at most half (rounded down). The rows need 2n + 1, the columns allow 2n.
    def edges(rng):
        while True:
            es = set()
            for _ in range(4):
                perm = list(range(n))
                rng.shuffle(perm)
                es.update((i, perm[i]) for i in range(n))
            if len(es) == 4 * n:
                break
        extra = [(i, j) for i in range(n) for j in range(n) if (i, j) not in es]
        es.add(extra[rng.randrange(len(extra))])
        return sorted(es)

    def build(w, rng):
        es = edges(rng)
        number = {e: k + 1 for k, e in enumerate(es)}
        w.comment("subset cardinality: %d rows and columns, %d edges" % (n, len(es)))
        for i in range(n):
            row = [number[e] for e in es if e[0] == i]
            # At least ceil(d / 2) of d true: at most floor(d / 2) false.
            w.atmost(len(row) // 2, [-x for x in row])
        for j in range(n):
            col = [number[e] for e in es if e[1] == j]
            w.atmost(len(col) // 2, col)

    return 4 * n + 1, build


def xorchain(n, equal):
    # Two running-parity chains over the same n inputs, in two orders; the
    # last links of both are said to be equal (sat) or different (unsat).
    # Inputs 1..n, chain t n+1..2n-1, chain u 2n..3n-2.
    def build(w, rng):
        w.comment("xor chains over %d inputs, ends %s" % (n, "equal" if equal else "differ"))
        order = list(range(1, n + 1))
        rng.shuffle(order)
        for base, inputs in ((n, list(range(1, n + 1))), (2 * n - 1, order)):
            prev = inputs[0]
            for i, a in enumerate(inputs[1:], start=1):
                t = base + i
                w.xor([prev, a, t])  # t = prev ^ a
                prev = t
        t_end, u_end = 2 * n - 1, 3 * n - 2
        w.xor([t_end, u_end] if equal else [t_end, -u_end])

    return 3 * n - 2, build


def parity(n, m, k, clauses=0):
    # Random k-XORSAT: m equations over k distinct variables each, random
    # right-hand side. Returns the verdict too, from Gaussian elimination;
    # with random 3-clauses after the equations, none.
    def equations(rng):
        eqs = []
        for _ in range(m):
            eqs.append((rng.sample(range(1, n + 1), k), rng.random() < 0.5))
        return eqs

    def build(w, rng):
        w.comment("random %d-xor system: %d equations, %d variables" % (k, m, n))
        for vs, odd in equations(rng):
            w.xor([-vs[0]] + vs[1:] if odd else vs)
        for _ in range(clauses):
            w.clause(random_clause(rng, n))

    def verdict(rng):
        return "SAT" if gf2_solvable(equations(rng)) else "UNSAT"

    return (n, build, verdict) if clauses == 0 else (n, build)


def gf2_solvable(eqs):
    # Rows as bit masks with the right-hand side in bit 0.
    pivots = {}
    for vs, odd in eqs:
        row = int(odd)
        for v in vs:
            row ^= 1 << v
        while row >> 1:
            top = row.bit_length() - 1
            if top not in pivots:
                pivots[top] = row
                break
            row ^= pivots[top]
        else:
            if row:
                return False
    return True


def tseitin(n):
    # Tseitin's parity formula on a random 3-regular graph of n vertices (n even): a variable
    # per edge, one xor line per vertex over its three edges, and an odd total charge, so no
    # assignment satisfies every vertex. Resolution proofs of it are exponential in n.
    def graph(rng):
        while True:
            stubs = [v for v in range(n) for _ in range(3)]
            rng.shuffle(stubs)
            edges = set()
            for a, b in zip(stubs[::2], stubs[1::2]):
                if a == b or (min(a, b), max(a, b)) in edges:
                    break
                edges.add((min(a, b), max(a, b)))
            else:
                return sorted(edges)

    def build(w, rng):
        w.comment("Tseitin formula on a random 3-regular graph, %d vertices, odd charge" % n)
        incident = [[] for _ in range(n)]
        for e, (a, b) in enumerate(graph(rng), start=1):
            incident[a].append(e)
            incident[b].append(e)
        odd = set(rng.sample(range(n), 2 * rng.randrange(n // 2) + 1))
        for v in range(n):
            w.xor([-incident[v][0]] + incident[v][1:] if v in odd else incident[v])

    return 3 * n // 2, build


def xor3(n, clauses):
    # Random 3-XOR: n equations over n variables, three distinct ones each, true under a
    # planted assignment, and a few 3-clauses that the planted assignment satisfies too.
    def build(w, rng):
        w.comment("random 3-xor system: %d equations, %d variables, %d clauses, planted" % (n, n, clauses))
        planted = [None] + [rng.random() < 0.5 for _ in range(n)]
        for _ in range(n):
            vs = rng.sample(range(1, n + 1), 3)
            odd = sum(planted[v] for v in vs) % 2 == 1
            w.xor([-vs[0]] + vs[1:] if odd else vs)
        made = 0
        while made < clauses:
            lits = random_clause(rng, n)
            if any(planted[abs(l)] == (l > 0) for l in lits):
                w.clause(lits)
                made += 1

    return n, build


def queens(n):
    def q(r, c):
        return r * n + c + 1

    def build(w, rng):
        w.comment("%d queens" % n)
        for r in range(n):
            w.clause([q(r, c) for c in range(n)])
            w.atmost(1, [q(r, c) for c in range(n)])
        for c in range(n):
            w.atmost(1, [q(r, c) for r in range(n)])
        for d in range(-(n - 2), n - 1):
            diag = [q(r, r - d) for r in range(n) if 0 <= r - d < n]
            w.atmost(1, diag)
        for s in range(1, 2 * n - 2):
            anti = [q(r, s - r) for r in range(n) if 0 <= s - r < n]
            w.atmost(1, anti)

    return n * n, build


def cover(n, m, d, slack):
    # Set cover under a budget: n sets, m elements, each element in d random
    # sets (a clause); at most K sets may be chosen, K = greedy cover size
    # minus slack, so the instance sits near the optimum.
    def elements(rng):
        return [rng.sample(range(1, n + 1), d) for _ in range(m)]

    def budget(elems):
        uncovered = [set(e) for e in elems]
        chosen = 0
        while uncovered:
            count = {}
            for e in uncovered:
                for s in e:
                    count[s] = count.get(s, 0) + 1
            best = max(sorted(count), key=lambda s: count[s])
            uncovered = [e for e in uncovered if best not in e]
            chosen += 1
        return max(1, chosen - slack)

    def build(w, rng):
        elems = elements(rng)
        k = budget(elems)
        w.comment("set cover: %d sets, %d elements, budget %d" % (n, m, k))
        for e in elems:
            w.clause(e)
        w.atmost(k, range(1, n + 1))

    return n, build


def schedule(jobs, slots, cap, d):
    # Jobs to slots: each job goes to exactly one of d random slots allowed to it, and each slot
    # holds at most cap jobs. A variable per allowed (job, slot) pair; per job a clause and an
    # at-most-one over its pairs, per slot an atmost cap over the jobs allowed in it. It is
    # satisfiable exactly when the bipartite graph has a matching that places every job.
    def allowed(rng):
        return [sorted(rng.sample(range(slots), d)) for _ in range(jobs)]

    def build(w, rng):
        allow = allowed(rng)
        w.comment("scheduling: %d jobs, %d slots of capacity %d, %d slots allowed per job" % (jobs, slots, cap, d))
        number = {}
        for j, ss in enumerate(allow):
            for s in ss:
                number[(j, s)] = len(number) + 1
        for j, ss in enumerate(allow):
            w.clause([number[(j, s)] for s in ss])
            w.atmost(1, [number[(j, s)] for s in ss])
        for s in range(slots):
            held = [number[(j, s)] for j in range(jobs) if (j, s) in number]
            w.atmost(cap, held)

    def verdict(rng):
        # Places the jobs one by one along augmenting paths (a b-matching by Kuhn's method).
        allow = allowed(rng)
        held = [[] for _ in range(slots)]

        def place(j, visited):
            for s in allow[j]:
                if s in visited:
                    continue
                visited.add(s)
                if len(held[s]) < cap:
                    held[s].append(j)
                    return True
                for k, other in enumerate(held[s]):
                    if place(other, visited):
                        held[s][k] = j
                        return True
            return False

        return "SAT" if all(place(j, set()) for j in range(jobs)) else "UNSAT"

    return jobs * d, build, verdict


def latin_square(n, rng):
    # A random Latin square: a cyclic one with rows, columns and symbols
    # shuffled (not uniform, but varied enough for benchmarks).
    rows, cols, syms = list(range(n)), list(range(n)), list(range(n))
    rng.shuffle(rows)
    rng.shuffle(cols)
    rng.shuffle(syms)
    return [[syms[(rows[r] + cols[c]) % n] for c in range(n)] for r in range(n)]


def latin(n, holes, planted):
    # Latin-square completion. planted: cells kept from a full square
    # (always completable); otherwise cells filled at random with values
    # their row and column still allow, which may leave no completion.
    def x(r, c, v):
        return (r * n + c) * n + v + 1

    def givens(rng):
        total = round((1 - holes) * n * n)
        cells = [(r, c) for r in range(n) for c in range(n)]
        rng.shuffle(cells)
        if planted:
            sq = latin_square(n, rng)
            return [(r, c, sq[r][c]) for r, c in cells[:total]]
        out, in_row, in_col = [], set(), set()
        for r, c in cells:
            if len(out) == total:
                break
            free = [v for v in range(n) if (r, v) not in in_row and (c, v) not in in_col]
            if free:
                v = rng.choice(free)
                out.append((r, c, v))
                in_row.add((r, v))
                in_col.add((c, v))
        return out

    def build(w, rng):
        w.comment("latin square %d, %d%% holes, %s" % (n, round(holes * 100), "planted" if planted else "random fill"))
        onehot = one_hot_rows(n)
        for r in range(n):
            for c in range(n):
                w.matrix([x(r, c, v) for v in range(n)], onehot)
        for v in range(n):
            for r in range(n):
                w.matrix([x(r, c, v) for c in range(n)], onehot)
            for c in range(n):
                w.matrix([x(r, c, v) for r in range(n)], onehot)
        for r, c, v in givens(rng):
            w.clause([x(r, c, v)])

    return n * n * n, build


def ramsey(n, s, t):
    # The edges of K_n 2-coloured with no clique of s vertices in the first colour (edge
    # variable true) and none of t vertices in the second: satisfiable iff n < R(s, t).
    def e(a, b):
        return a * n - a * (a + 1) // 2 + (b - a)

    def build(w, rng):
        w.comment("Ramsey: K_%d without a red K_%d or a blue K_%d" % (n, s, t))
        for size, sign in ((s, -1), (t, 1)):
            for vs in itertools.combinations(range(n), size):
                w.clause([sign * e(a, b) for a, b in itertools.combinations(vs, 2)])

    return n * (n - 1) // 2, build


def random_graph(rng, n, p):
    # G(n, p): each pair of the n vertices an edge with chance p, as a set of pairs (a < b).
    return {(a, b) for a in range(n) for b in range(a + 1, n) if rng.random() < p}


def clique_colouring(n, k, c):
    # A graph on n vertices that has a clique of k vertices and a proper colouring with c
    # colours: unsatisfiable when k > c. Edge variables e(a, b), q(i, v) (vertex v is the
    # clique's i-th member) and r(v, l) (v has colour l); the graph is left to the search.
    # Each member is some vertex, no vertex two members, members adjacent, each vertex some
    # colour and adjacent vertices different ones.
    edges = n * (n - 1) // 2

    def e(a, b):
        return a * n - a * (a + 1) // 2 + (b - a)

    def q(i, v):
        return edges + i * n + v + 1

    def r(v, l):
        return edges + k * n + v * c + l + 1

    def build(w, rng):
        w.comment("clique colouring: %d vertices, a %d-clique and a %d-colouring" % (n, k, c))
        for i in range(k):
            w.clause([q(i, v) for v in range(n)])
        for i in range(k):
            for j in range(i + 1, k):
                for v in range(n):
                    w.clause([-q(i, v), -q(j, v)])
                    for u in range(n):
                        if u != v:
                            w.clause([-q(i, u), -q(j, v), e(min(u, v), max(u, v))])
        for v in range(n):
            w.clause([r(v, l) for l in range(c)])
        for a in range(n):
            for b in range(a + 1, n):
                for l in range(c):
                    w.clause([-e(a, b), -r(a, l), -r(b, l)])

    return edges + k * n + n * c, build


def k_clique(n, p, k):
    # Whether G(n, p) has a clique of k vertices: x(i, v) when vertex v is its i-th member, one
    # vertex a member, and no two members the same vertex or a pair that is not an edge.
    def x(i, v):
        return i * n + v + 1

    def build(w, rng):
        w.comment("%d-clique in a random graph, %d vertices, edge chance %g" % (k, n, p))
        graph = random_graph(rng, n, p)
        for i in range(k):
            w.clause([x(i, v) for v in range(n)])
            for v in range(n):
                for u in range(v + 1, n):
                    w.clause([-x(i, v), -x(i, u)])
        for i in range(k):
            for j in range(i + 1, k):
                for u in range(n):
                    for v in range(n):
                        if u == v or (min(u, v), max(u, v)) not in graph:
                            w.clause([-x(i, u), -x(j, v)])

    return k * n, build


def dominating_set(n, degree, d):
    # Whether a random graph of n vertices and degree·n/2 edges has a dominating set of d
    # vertices: x(i, v) when v is the set's i-th member, each member at most one vertex, and
    # every vertex a member or next to one.
    def x(i, v):
        return i * n + v + 1

    def build(w, rng):
        w.comment("dominating set of %d in a random graph, %d vertices, degree %d" % (d, n, degree))
        graph = set()
        while len(graph) < degree * n // 2:
            a, b = sorted(rng.sample(range(n), 2))
            graph.add((a, b))
        near = [[v] for v in range(n)]
        for a, b in sorted(graph):
            near[a].append(b)
            near[b].append(a)
        for v in range(n):
            w.clause([x(i, u) for i in range(d) for u in near[v]])
        for i in range(d):
            for v in range(n):
                for u in range(v + 1, n):
                    w.clause([-x(i, v), -x(i, u)])

    return d * n, build


def chain(n):
    # x1 and x1 -> x2 -> ... -> xn, over shuffled variable numbers:
    # propagation alone solves it.
    def build(w, rng):
        w.comment("implication chain of %d variables" % n)
        perm = list(range(1, n + 1))
        rng.shuffle(perm)
        w.clause([perm[0]])
        for a, b in zip(perm, perm[1:]):
            w.clause([-a, b])

    return n, build


def planted(n, m):
    # Clauses satisfied by a hidden assignment, each of which is unit once
    # the variables before its last one (in a hidden order) have their hidden
    # values; one unit starts the cascade. Propagation alone solves it. One
    # forcing clause per variable, the rest random over the same rule.
    def build(w, rng):
        w.comment("planted 3-SAT solved by propagation: %d variables, %d clauses" % (n, m))
        order = list(range(1, n + 1))
        rng.shuffle(order)
        lit = [0] + [v if rng.random() < 0.5 else -v for v in order]  # lit[i] true

        def forcing(i):
            if i == 2:
                return [-lit[1], lit[2]]
            a, b = rng.sample(range(1, i), 2)
            return [-lit[a], -lit[b], lit[i]]

        clauses = [[lit[1]]] + [forcing(i) for i in range(2, n + 1)]
        clauses += [forcing(rng.randrange(3, n + 1)) for _ in range(m - len(clauses))]
        rng.shuffle(clauses)
        for c in clauses:
            rng.shuffle(c)
            w.clause(c)

    return n, build


def tables(n, m, clauses):
    # m random matrix lines (3 to 5 columns, 3 to 8 rows of false, any or true entries) over n
    # variables, then random 3-clauses.
    def build(w, rng):
        w.comment("random tables: %d matrix lines, %d clauses, %d variables" % (m, clauses, n))
        for _ in range(m):
            k = rng.randint(3, 5)
            cols = random_clause(rng, n, k)
            entries = [rng.choice((1, 2, 2, 3)) for _ in range(k * rng.randint(3, 8))]
            w.matrix(cols, [entries[i:i + k] for i in range(0, len(entries), k)])
        for _ in range(clauses):
            w.clause(random_clause(rng, n))

    return n, build


def easy(n, m):
    # m random 3-clauses over n variables, each with a negative literal: large, and solved by
    # the first decisions, so reading and propagation take the time.
    def build(w, rng):
        w.comment("random 3-clauses with a negative literal each: %d variables, %d clauses" % (n, m))
        for _ in range(m):
            lits = random_clause(rng, n)
            if min(lits) > 0:
                lits[0] = -lits[0]
            w.clause(lits)

    return n, build


def random_cnf(n, m, contradiction):
    # m random 3-clauses over n variables; with the contradiction, then the units 1 and -1, so
    # that reading is all the work.
    def build(w, rng):
        w.comment("random 3-clauses: %d variables, %d clauses%s" % (n, m, ", then 1 and -1" if contradiction else ""))
        for _ in range(m):
            w.clause(random_clause(rng, n))
        if contradiction:
            w.clause([1])
            w.clause([-1])

    return n, build


# --- the studies' sets --------------------------------------------------------------------


def add(fams, family, name, made, expected=None, variants=BOTH):
    fams.setdefault(family, []).append(Problem(family, name, made, expected, variants))


def families(hard=False):
    """The families study's set. Sizes are picked so that the peers take at most a few
    seconds on each problem (measured with cadical and picosat); hard=True adds the larger
    sizes that peers need tens of seconds or more for."""
    fams = {}
    for n in (100, 125, 150, 175, 200) + ((250, 300, 350, 400) if hard else ()):
        for s in (1, 2):
            add(fams, "random3", "n%d-s%d" % (n, s), random3(n), variants=("cnf",))
    # Graphs picked (by seed) so that kissat and cadical take 0.5 to 60 s on the hard ones.
    graphs = [(200, 1, "SAT"), (200, 2, "UNSAT"), (300, 1, "UNSAT"), (300, 2, "SAT")]
    if hard:
        graphs += [(400, 3, "UNSAT"), (500, 2, "UNSAT"), (500, 4, "UNSAT"), (600, 2, "SAT"), (600, 4, "SAT"),
                   (700, 3, "SAT"), (700, 4, "SAT")]
    for n, s, verdict in graphs:
        add(fams, "colouring", "n%d-s%d" % (n, s), colouring(n), verdict, variants=("cnf",))
    for n in range(6, 10 if hard else 9):
        add(fams, "hole", "hole%d" % n, hole(n), "UNSAT")
    for n in (16, 20, 24) + ((28, 32) if hard else ()):
        for equal in (True, False):
            add(fams, "xorchain", "n%d-%s" % (n, "eq" if equal else "ne"), xorchain(n, equal),
                "SAT" if equal else "UNSAT")
    sizes = [(3, 200, 0.9), (3, 300, 0.9), (3, 300, 0.95), (3, 400, 0.95), (5, 50, 0.95), (5, 60, 1.0), (5, 70, 0.95)]
    if hard:
        sizes += [(5, 80, 0.95), (5, 80, 1.0)]
    for k, n, r in sizes:
        add(fams, "parity", "k%d-n%d-r%d" % (k, n, round(r * 100)), parity(n, round(r * n), k))
    for n in (8, 16, 32, 48) + ((64,) if hard else ()):
        add(fams, "queens", "q%d" % n, queens(n), "SAT")
    sizes = [(30, 150, 1), (30, 150, 3), (40, 200, 1), (40, 200, 2), (50, 250, 1), (50, 250, 3)]
    if hard:
        sizes += [(60, 300, 1), (60, 300, 2)]
    for n, m, slack in sizes:
        add(fams, "cover", "n%d-m%d-k%d" % (n, m, slack), cover(n, m, 3, slack))
    for n in (15, 20, 25) + ((30, 40) if hard else ()):
        add(fams, "latin", "qwh%d" % n, latin(n, 0.42, True), "SAT")
    for n, h in ((20, 0.45), (25, 0.5), (30, 0.45)):
        add(fams, "latin", "qcp%d-h%d" % (n, round(h * 100)), latin(n, h, False))
    # R(3, 7) = 23: K_22 has a colouring, with 1,540 clauses of 3 literals and 170,544 of 21.
    for n, s, t, verdict in ((17, 3, 6, "SAT"),) + (((22, 3, 7, "SAT"),) if hard else ()):
        add(fams, "ramsey", "r%d-%d-n%d" % (s, t, n), ramsey(n, s, t), verdict, variants=("cnf",))
    add(fams, "large", "chain1m", chain(1000000), "SAT", variants=("cnf",))
    add(fams, "large", "planted1m", planted(300000, 1000000), "SAT", variants=("cnf",))
    if hard:
        fams["tseitin"] = parity_families()["tseitin"]
    return fams


def crafted_families():
    """Crafted combinatorial families at sizes where kissat takes about 0.1 to 15 s, as plain
    CNF: clique colouring, k-clique in G(n, p), dominating sets in random graphs and Ramsey
    formulas. Each random graph has a seed of its own, the one the first measurement of these
    sizes used."""
    fams = {}

    def crafted(family, name, made, expected, seed=None):
        fams.setdefault(family, []).append(Problem(family, name, made, expected, ("cnf",), seed))

    for n, k, c in ((9, 5, 4), (10, 5, 4), (13, 4, 3)):
        crafted("clique-colouring", "n%d-k%d-c%d" % (n, k, c), clique_colouring(n, k, c), "UNSAT")
    for n, p, k, s in ((40, 0.5, 8, 1), (40, 0.55, 9, 1), (40, 0.55, 9, 2), (45, 0.5, 9, 1)):
        name = "n%d-p%g-k%d-s%d" % (n, p, k, s)
        crafted("k-clique", name, k_clique(n, p, k), "UNSAT", "kc-%s%d" % (name, s))
    for n, d, s, verdict in ((26, 7, 1, "SAT"), (28, 7, 1, "UNSAT"), (28, 7, 2, "UNSAT"), (32, 8, 1, "UNSAT"),
                             (32, 8, 2, "UNSAT")):
        name = "n%d-g3-d%d-s%d" % (n, d, s)
        crafted("dominating-set", name, dominating_set(n, 3, d), verdict, "ds-%s%d" % (name, s))
    for n, s, t in ((17, 3, 6), (22, 3, 7), (17, 4, 4), (23, 4, 5)):
        crafted("ramsey", "r%d-%d-n%d" % (s, t, n), ramsey(n, s, t), "SAT")
    return fams


def parity_families():
    """The parity study's set: Tseitin formulas (unsatisfiable) and planted 3-XOR systems
    (satisfiable), as kind lines and as CNF."""
    fams = {}
    for n in (60, 80, 100, 120, 140, 160, 180, 200):
        add(fams, "tseitin", "v%d" % n, tseitin(n), "UNSAT")
    for n in (300, 400, 500, 600, 700, 800, 1000, 1200, 1500, 2000):
        add(fams, "xor3", "n%d" % n, xor3(n, n // 20), "SAT")
    return fams


def cardinality_families():
    """The cardinality study's set, as kind lines: pigeon holes (plain, functional, onto, and
    holes of two places), relativised pigeon holes, subset cardinality, queens, set cover under
    a budget and scheduling with per-slot capacities (unsatisfiable with one job more than the
    slots hold, satisfiable at full capacity), at sizes that take kissat and cadical 0.1 to 30 s
    on the CNF translation."""
    fams = {}
    for n in (9, 10, 11, 12):
        add(fams, "hole", "hole%d" % n, hole(n), "UNSAT", ("native",))
    for n in (10, 11, 12):
        add(fams, "hole-functional", "fph%d" % n, hole(n, functional=True), "UNSAT", ("native",))
    for n in (10, 11):
        add(fams, "hole-onto", "onto%d" % n, hole(n, onto=True), "UNSAT", ("native",))
    for n in (6, 7, 8):
        add(fams, "tph", "tph%d" % n, hole(n, cap=2), "UNSAT", ("native",))
    for n in (4, 5, 6):
        add(fams, "rphp", "rphp%d" % n, relativised_hole(n, 2 * n), "UNSAT", ("native",))
    for n in (20, 30, 40):
        add(fams, "subsetcard", "sc%d" % n, subset_cardinality(n), "UNSAT", ("native",))
    for n in (100, 150, 200):
        add(fams, "queens", "q%d" % n, queens(n), "SAT", ("native",))
    for n, m, slack in ((60, 300, 1), (60, 300, 2), (70, 350, 1), (70, 350, 2), (80, 400, 1), (80, 400, 2)):
        add(fams, "cover", "n%d-m%d-k%d" % (n, m, slack), cover(n, m, 3, slack), variants=("native",))
    for jobs, slots, cap, d in ((13, 4, 3, 4), (16, 5, 3, 5), (17, 4, 4, 4), (21, 5, 4, 5), (1000, 200, 5, 3),
                                (3000, 600, 5, 3), (4000, 800, 5, 3), (5000, 1000, 5, 3)):
        add(fams, "schedule", "j%d-s%d-c%d-d%d" % (jobs, slots, cap, d), schedule(jobs, slots, cap, d), variants=("native",))
    return fams


def memory_problems():
    """The memory study's set: planted1m of the 'large' family, read1m (reading is all the
    work) and open1m (the same clauses without the units, for a search stopped early)."""
    fams = {"large": [p for p in families()["large"] if p.name == "planted1m"]}
    for name, contradiction, expected in (("read1m", True, "UNSAT"), ("open1m", False, None)):
        fams.setdefault("memory", []).append(Problem("memory", name, random_cnf(250000, 1000000, contradiction),
                                                     expected, ("cnf",), seed=7))
    return [p for ps in fams.values() for p in ps]


# --- the corpus ---------------------------------------------------------------------------

# Corpus families left out of the default selection: each has problems that take a peer many
# seconds or time out (measured with cadical and picosat).
CORPUS_SLOW = {"g2sat", "sat09-random", "satrace2015", "sc21", "uf225", "uf250", "uuf250"}


def corpus_problems(selection, root=CORPUS):
    """Problems of the public corpus, by path (never copied), with the manifest's verdicts.
    selection: 'default', 'all', 'none', or a comma list of family names and path prefixes
    such as uf250/uf250-01.cnf."""
    if selection == "none":
        return []
    manifest = os.path.join(root, "manifest.tsv")
    if not os.path.exists(manifest):
        print("warning: no corpus at %s" % root)
        return []
    wanted = None if selection in ("default", "all") else selection.split(",")
    with open(manifest) as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    known = {r["path"].split("/")[0] for r in rows}
    for w in wanted or ():
        if "/" not in w and w not in known:
            sys.exit("unknown corpus family %r; known: %s" % (w, ", ".join(sorted(known))))
    out = []
    for row in rows:
        path = row["path"]
        fam = path.split("/")[0]
        if selection == "default" and fam in CORPUS_SLOW:
            continue
        if wanted is not None and not any(w == fam or ("/" in w and path.startswith(w)) for w in wanted):
            continue
        p = Problem("corpus/" + fam, os.path.basename(path), expected=row["verdict"] if row["verdict"] in ("SAT", "UNSAT") else None,
                    variants=("cnf",))
        p.paths["cnf"] = os.path.join(root, path)
        out.append(p)
    return out


# --- writing ------------------------------------------------------------------------------


def select(fams, selection):
    """The problems of a comma list of family names, or of 'all' or 'none'."""
    if selection == "none":
        return []
    names = list(fams) if selection == "all" else selection.split(",")
    for name in names:
        if name not in fams:
            sys.exit("unknown family %r; known: %s" % (name, ", ".join(fams)))
    return [p for name in names for p in fams[name]]


def generate(problems, out=DEFAULT_OUT, seed=1, log=None):
    """Writes the files of the given problems (kept when already there from the same
    generator sources and seed) and fills each problem's paths."""
    with open(os.path.abspath(__file__), "rb") as f:
        stamp = "%s seed=%d\n" % (hashlib.sha1(f.read()).hexdigest(), seed)
    stamp_path = os.path.join(out, ".stamp")
    os.makedirs(out, exist_ok=True)
    old = open(stamp_path).read() if os.path.exists(stamp_path) else None
    if old != stamp:
        for root, _, files in os.walk(out):
            for f in files:
                if f.endswith(".cnf"):
                    os.remove(os.path.join(root, f))
        with open(stamp_path, "w") as f:
            f.write(stamp)
    for p in problems:
        os.makedirs(os.path.join(out, p.family), exist_ok=True)
        for variant in p.variants:
            path = os.path.join(out, p.family, p.name + (".kinds.cnf" if variant == "native" else ".cnf"))
            p.paths[variant] = path
            if os.path.exists(path):
                continue
            if log:
                log("generating %s (%s)" % (p.key, variant))
            w = (NativeWriter if variant == "native" else CnfWriter)(p.nvars)
            p.build(w, rng_for(p, seed))
            w.save(path + ".part")
            os.replace(path + ".part", path)
        if p.expected is None and p.verdict:
            p.expected = p.verdict(rng_for(p, seed))
    return problems


def rng_for(p, seed):
    return random.Random(p.seed if p.seed is not None else "%s/%d" % (p.key, seed))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--hard", action="store_true", help="add the larger sizes")
    ap.add_argument("--families", default="all", help="comma list (default: all)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--out", default=DEFAULT_OUT)
    args = ap.parse_args()
    chosen = generate(select(families(args.hard), args.families), args.out, args.seed, log=lambda s: print(s, flush=True))
    for p in chosen:
        print("%-28s %-6s %s" % (p.key, p.expected or "?", " ".join(p.paths.values())))


if __name__ == "__main__":
    main()
