"""The labels of kindsat's report counters, in report order, read from the counter table
(include/kindsat/counters.h) so that the benchmark tools name the counters the program prints."""

import os
import re

TABLE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "include", "kindsat", "counters.h")

with open(TABLE) as f:
    COUNTERS = re.findall(r'^\s*X\(\w+, "([^"]+)"', f.read(), re.M)
