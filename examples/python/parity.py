"""Lights Out on a 5 x 5 board, with native xor constraints: pressing a light toggles it and its
four neighbours; which presses turn every light off? Each light gives one parity constraint: an
odd number of the presses that reach it when it is on, an even number when it is off.

    python3 parity.py
"""
from kindsat import Solver

SIZE = 5
START = ["##.##",
         "#...#",
         ".....",
         "#...#",
         "##.##"]


def press(row, col):
    """The variable of the press at row, col."""
    return row * SIZE + col + 1


def reaching(row, col):
    """The presses that toggle the light at row, col."""
    cells = [(row, col), (row - 1, col), (row + 1, col), (row, col - 1), (row, col + 1)]
    return [press(r, c) for r, c in cells if 0 <= r < SIZE and 0 <= c < SIZE]


def solutions(start):
    """Every set of presses that turns the board off, as sets of (row, col)."""
    with Solver() as solver:
        for row in range(SIZE):
            for col in range(SIZE):
                solver.add_xor(reaching(row, col), odd=start[row][col] == "#")
        presses = [press(row, col) for row in range(SIZE) for col in range(SIZE)]
        return [{divmod(lit - 1, SIZE) for lit in model if lit > 0}
                for model in solver.enum_models(projection=presses)]


if __name__ == "__main__":
    found = solutions(START)
    print(f"{len(found)} solutions; the fewest presses:")
    best = min(found, key=len) if found else set()
    for row in range(SIZE):
        print("".join("x" if (row, col) in best else "." for col in range(SIZE)))
