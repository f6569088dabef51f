"""Problem writers (native kind lines or plain CNF) and a model checker.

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


# --- reading and checking ---------------------------------------------------


def read_problem(path):
    """Yields (kind, numbers) for every constraint of a problem file, with
    the solver's rules: where a constraint may start, 'c' and 'p' skip the
    rest of the line and 'x' names a kind; anything else starts a clause.
    Numbers run to a 0, across lines."""
    with open(path, "rb") as f:
        data = f.read().decode("ascii", "replace")
    kind = None
    nums = []
    for line in data.splitlines():
        for tok in line.split():
            if kind is None:
                if tok[0] in "cp":
                    break
                if tok[0] == "x":
                    kind = tok[1:]
                    continue
                kind = "clause"
            v = int(tok)
            if v == 0:
                yield kind, nums
                kind, nums = None, []
            else:
                nums.append(v)
    if kind is not None:
        raise ValueError("%s: last constraint has no terminating 0" % path)


def check_model(path, model):
    """model: list of +1/-1 per variable (index 0 is variable 1). Returns
    None when every constraint holds, else a short description of the first
    violated one."""

    def val(l):
        v = abs(l)
        if v > len(model):
            return None
        return (model[v - 1] > 0) == (l > 0)

    for kind, nums in read_problem(path):
        if kind == "clause":
            ok = any(val(l) for l in nums)
        elif kind == "atmost":
            k, lits = nums[0], set(nums[1:])
            ok = sum(1 for l in lits if val(l)) <= k
        elif kind == "xor":
            lits = set(nums)
            ok = sum(1 for l in lits if val(l)) % 2 == 0
        elif kind == "matrix":
            n = nums[0]
            cols = nums[1 : n + 1]
            body = nums[n + 1 :]
            rows = [body[i : i + n] for i in range(0, len(body) - n + 1, n)]
            ok = any(
                all(e == 2 or (e == 3) == val(c) for c, e in zip(cols, row))
                for row in rows
            )
        else:
            continue
        if not ok:
            head = "" if kind == "clause" else "x" + kind + " "
            more = " ..." if len(nums) > 12 else ""
            return "%s%s%s 0" % (head, " ".join(map(str, nums[:12])), more)
    return None
