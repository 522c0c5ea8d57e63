# numpy beside solve_1000.lst: the same kind of system and three solutions,
# timed together with the setup.
import time

import numpy as np

start = time.perf_counter()
r = np.linspace(1.0, 1000.0, 1000)
m = np.add.outer(r, r) * np.random.default_rng(1).uniform(0, 1, (1000, 1000)) + 4000 * np.eye(1000)
for _ in range(3):
    result = np.linalg.solve(m, r)
check = result.sum()
print("seconds %.3f" % (time.perf_counter() - start))
