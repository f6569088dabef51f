"""Each example's printed answer, checked against the example's own rules."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import parity  # noqa: E402
import timetable  # noqa: E402


def run(script):
    return subprocess.run([sys.executable, os.path.join(HERE, script)], capture_output=True,
                          text=True, check=True).stdout


def test_the_printed_timetable_keeps_every_rule():
    lines = run("timetable.py").splitlines()
    table = {}
    for line in lines:
        slot, courses = line.split(": ")
        table[slot] = courses.split(", ")
    assert list(table) == timetable.SLOTS
    placed = [course for courses in table.values() for course in courses]
    assert sorted(placed) == sorted(timetable.COURSES)
    for slot, courses in table.items():
        assert len(courses) <= timetable.ROOMS
        teachers = [timetable.COURSES[course] for course in courses]
        assert len(teachers) == len(set(teachers))
        for first, second in timetable.SHARED_STUDENTS:
            assert not (first in courses and second in courses)
        for teacher in teachers:
            assert slot not in timetable.ABSENT.get(teacher, [])


def test_an_overfull_timetable_has_none():
    saved = timetable.ROOMS
    timetable.ROOMS = 2  # 8 courses, 3 slots of 2 rooms
    try:
        assert timetable.timetable() is None
    finally:
        timetable.ROOMS = saved


def lights_after(start, presses):
    on = {(r, c) for r in range(parity.SIZE) for c in range(parity.SIZE) if start[r][c] == "#"}
    for r, c in presses:
        on ^= {(r + dr, c + dc) for dr, dc in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1))
               if 0 <= r + dr < parity.SIZE and 0 <= c + dc < parity.SIZE}
    return on


def test_the_printed_presses_turn_every_light_off():
    lines = run("parity.py").splitlines()
    # The 5 x 5 board's toggles have a null space of dimension 2: four solutions.
    assert lines[0] == "4 solutions; the fewest presses:"
    presses = {(r, c) for r, line in enumerate(lines[1:]) for c, mark in enumerate(line)
               if mark == "x"}
    assert len(lines) == 1 + parity.SIZE
    assert lights_after(parity.START, presses) == set()
    assert len(presses) == min(len(found) for found in parity.solutions(parity.START))


def test_a_board_without_solution_has_none():
    board = ["#...."] + ["....."] * 4  # a single corner light cannot be turned off alone
    assert parity.solutions(board) == []
