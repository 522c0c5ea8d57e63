# numpy beside fft_2e20.lst: the same data and ten transforms of the named
# real vector, timed together with the setup.
import time

import numpy as np

start = time.perf_counter()
x = np.sin(np.linspace(0.0, 1000.0, 1048576))
for _ in range(10):
    result = np.fft.ifft(x) * x.size  # direction +1, unscaled
check = result.sum()
print("seconds %.3f" % (time.perf_counter() - start))
