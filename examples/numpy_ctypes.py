"""Calls the library from Python: the magnitude of complex NumPy data, through ctypes.

    python3 examples/numpy_ctypes.py                           # the installed library, found by the loader
    python3 examples/numpy_ctypes.py build/release/libveks.so  # any other, by its path

Each C argument is declared once, so that ctypes checks the type, the layout and the writability of every array.
"""
import ctypes
import sys

import numpy as np

library = sys.argv[1] if len(sys.argv) > 1 else "libveks.so.2020"
try:
    veks = ctypes.CDLL(library)
except OSError as error:
    sys.exit(f"{error}\nInstall the library where the loader looks, or give its path: {sys.argv[0]} path/to/libveks.so")

# VekResult veksMagnitude_32fc(const Vek32fc* src, float* dst, int len);
magnitude = veks.veksMagnitude_32fc
magnitude.restype = ctypes.c_int
magnitude.argtypes = [
    np.ctypeslib.ndpointer(np.complex64, flags="C_CONTIGUOUS"),
    np.ctypeslib.ndpointer(np.float32, flags="C_CONTIGUOUS,WRITEABLE"),
    ctypes.c_int,
]

rng = np.random.default_rng(7)
x = (rng.standard_normal(1000) + 1j * rng.standard_normal(1000)).astype(np.complex64)
out = np.empty(x.size, np.float32)

result = magnitude(x, out, x.size)
if result < 0:
    sys.exit(f"veksMagnitude_32fc gave {result}")
# The library promises 4 units in the last place; allow twice that against NumPy's own rounding.
worst = np.max(np.abs(out - np.abs(x)) / np.spacing(np.abs(x)))
print(f"|x| of {x.size} complex values: within {worst:.0f} units in the last place of NumPy's")
if not worst <= 8:
    sys.exit("the magnitudes differ")
