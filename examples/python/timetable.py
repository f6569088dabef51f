"""A small timetable with native cardinality constraints: every course gets one slot, a slot
holds at most as many courses as there are rooms, a teacher teaches one course at a time, and
courses that share students or a teacher's absence rule out some slots.

    python3 timetable.py
"""
from kindsat import Solver

COURSES = {  # course: teacher
    "Algebra": "Ada", "Biology": "Ben", "Chemistry": "Ben", "Drama": "Cy",
    "English": "Ada", "French": "Cy", "Geography": "Dee", "History": "Dee",
}
SLOTS = ["Mon 9", "Mon 11", "Tue 9"]
ROOMS = 3
SHARED_STUDENTS = [("Algebra", "Biology"), ("Biology", "French"), ("Drama", "History")]
ABSENT = {"Ben": ["Tue 9"], "Ada": ["Mon 9"]}


def variable(course, slot):
    """The variable that puts course in slot."""
    return list(COURSES).index(course) * len(SLOTS) + SLOTS.index(slot) + 1


def timetable():
    """{slot: [courses]}, or None when no timetable fits the rules."""
    with Solver() as solver:
        for course in COURSES:
            solver.add_equals([variable(course, slot) for slot in SLOTS], 1)
        for slot in SLOTS:
            solver.add_atmost([variable(course, slot) for course in COURSES], ROOMS)
            for teacher in set(COURSES.values()):
                taught = [course for course, by in COURSES.items() if by == teacher]
                solver.add_atmost([variable(course, slot) for course in taught], 1)
            for first, second in SHARED_STUDENTS:
                solver.add_clause([-variable(first, slot), -variable(second, slot)])
        for teacher, slots in ABSENT.items():
            for course in (course for course, by in COURSES.items() if by == teacher):
                for slot in slots:
                    solver.add_clause([-variable(course, slot)])
        if not solver.solve():
            return None
        true = set(lit for lit in solver.get_model() if lit > 0)
        return {slot: [course for course in COURSES if variable(course, slot) in true]
                for slot in SLOTS}


if __name__ == "__main__":
    table = timetable()
    if table is None:
        print("no timetable fits")
    else:
        for slot, courses in table.items():
            print(f"{slot}: {', '.join(courses)}")
