# numpy beside inverse_500.lst: the same kind of matrix and three inverses,
# timed together with the setup.
import time

import numpy as np

start = time.perf_counter()
r = np.linspace(1.0, 500.0, 500)
m = np.add.outer(r, r) * np.random.default_rng(1).uniform(0, 1, (500, 500)) + 2000 * np.eye(500)
for _ in range(3):
    result = np.linalg.inv(m)
check = result.sum()
print("seconds %.3f" % (time.perf_counter() - start))
