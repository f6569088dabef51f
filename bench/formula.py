"""Problem writers for the generators: native kind lines or plain CNF. Models are checked
with kindsat-check, which reads a problem as kindsat does.

A generator calls the same Writer methods for both variants of a problem;
NativeWriter emits kind lines as they are, CnfWriter encodes each kind into
clauses with fresh variables numbered after the problem's own.
"""

import itertools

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
    native = True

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
    native = False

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

