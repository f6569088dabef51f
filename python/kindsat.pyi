"""kindsat: a SAT solver with native atmost, xor and matrix constraints."""

from typing import Iterable, Iterator, Optional, Protocol, Union

__version__: str

class _CNF(Protocol):
    clauses: Iterable[Iterable[int]]

Formula = Union[Iterable[Iterable[int]], _CNF]

class ModelIterator(Iterator[list[int]]):
    def __iter__(self) -> ModelIterator: ...
    def __next__(self) -> list[int]: ...

class Solver:
    """A SAT solver over clauses, atmost, xor and matrix constraints.

    Literals are nonzero integers: v is variable v, -v its negation (|v| <= 2**30).
    """

    def __init__(
        self, search: str = "modern", bootstrap_with: Optional[Formula] = None, threads: int = 1
    ) -> None:
        """threads > 1 (0: one per core): that many modern searches at once, sharing clauses."""
    @property
    def threads(self) -> int:
        """The searches that each solve runs at once."""
    def __enter__(self) -> Solver: ...
    def __exit__(self, *args: object) -> bool: ...
    def delete(self) -> None:
        """Releases the solver; a proof being written is complete afterwards."""
    def add_clause(self, lits: Iterable[int]) -> None:
        """At least one of lits is true."""
    def append_formula(self, formula: Formula) -> None:
        """Adds every clause of formula."""
    def add_atmost(self, lits: Iterable[int], k: int) -> None:
        """At most k of lits are true, natively."""
    def add_atleast(self, lits: Iterable[int], k: int) -> None:
        """At least k of the distinct lits are true, natively."""
    def add_equals(self, lits: Iterable[int], k: int) -> None:
        """Exactly k of the distinct lits are true."""
    def add_xor(self, lits: Iterable[int], odd: bool = False) -> None:
        """An even number of lits are true, or an odd number with odd=True."""
    def add_matrix(
        self, columns: Iterable[int], rows: Iterable[Iterable[Optional[bool]]]
    ) -> None:
        """Some row fits the columns: entries True, False or None (either)."""
    def solve(self, assumptions: Iterable[int] = []) -> Optional[bool]:
        """True (a model) or False (none); None only when interrupted."""
    def solve_limited(
        self, assumptions: Iterable[int] = [], expect_interrupt: bool = False
    ) -> Optional[bool]:
        """As solve, within the budgets: None when one ran out or on interrupt."""
    def conf_budget(self, budget: int = -1) -> None:
        """Conflicts per solve_limited (-1: no limit)."""
    def time_budget(self, seconds: float = -1) -> None:
        """Wall-clock seconds per solve_limited (-1: no limit)."""
    def interrupt(self) -> None:
        """From any thread: stops the running or next solve, until clear_interrupt."""
    def clear_interrupt(self) -> None: ...
    def get_model(self) -> Optional[list[int]]:
        """After True: a literal per variable 1..nof_vars(); else None."""
    def get_core(self) -> Optional[list[int]]:
        """After False: the failed assumptions; else None."""
    def enum_models(
        self, assumptions: Iterable[int] = [], projection: Optional[Iterable[int]] = None
    ) -> ModelIterator:
        """Yields each model (or its projection onto the variables) and blocks it."""
    def nof_vars(self) -> int: ...
    def nof_clauses(self) -> int: ...
    def accum_stats(self) -> dict[str, int]: ...
    def set_phases(self, literals: Iterable[int]) -> None: ...
    def set_option(self, name: str, value: float) -> None:
        """A setting by its long option's name, as `kindsat --help` lists them."""
    def write_proof(self, path: str, text: bool = False) -> None:
        """A DRAT proof, before the first constraint, with threads=1; complete once deleted."""
    def supports_atmost(self) -> bool: ...

def read(path: str, search: str = "modern", threads: int = 1) -> Solver:
    """A new Solver holding the problem file at path ("-": standard input, not with threads;
    compressed or not)."""
