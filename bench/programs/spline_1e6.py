# scipy beside spline_1e6.lst: the same table and points and ten natural
# splines built and evaluated, timed together with the setup.
import time

import numpy as np
from scipy.interpolate import CubicSpline

start = time.perf_counter()
x = np.linspace(0.0, 100.0, 100000)
y = np.sin(x)
p = np.linspace(0.00005, 99.99995, 1000000)
for _ in range(10):
    result = CubicSpline(x, y, bc_type="natural")(p)
check = result.sum()
print("seconds %.3f" % (time.perf_counter() - start))
