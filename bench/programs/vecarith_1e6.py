# numpy beside vecarith_1e6.lst: the same vector and a hundred times
# y = x * c + x / d, then the sum, timed together with the setup.
import time

import numpy as np

start = time.perf_counter()
x = np.linspace(0.0, 1.0, 1000000)
for _ in range(100):
    y = x * 2.5 + x / 3.0
check = y.sum()
print("seconds %.3f" % (time.perf_counter() - start))
