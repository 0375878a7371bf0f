"""Finding libsiminput.so and declaring its exports for ctypes.

The library is looked for beside this package, then at the path in the
SIMINPUT_LIBRARY environment variable, then in the source tree's build/
folder, and last through the system's loader (an installed libsiminput.so.0).
Every export takes its arguments by reference: a scalar goes in as a pointer
to one cell, an array as a pointer to its first cell.
"""

import ctypes
import ctypes.util
import os
import threading
from pathlib import Path

import numpy as np

_PACKAGE_DIR = Path(__file__).resolve().parent
_SOURCE_BUILD = _PACKAGE_DIR.parent.parent / "build"
_NAMES = ("libsiminput.so", "libsiminput.so.0")

_INT = ctypes.POINTER(ctypes.c_int32)
_REAL = ctypes.POINTER(ctypes.c_double)
_ARGUMENT_TYPES = {
    "i": _INT,  # one int32 cell
    "d": _REAL,  # one double cell
    "I": np.ctypeslib.ndpointer(np.int32, flags="C_CONTIGUOUS"),  # int32 array
    "D": np.ctypeslib.ndpointer(np.float64, flags="C_CONTIGUOUS"),  # double array
    "v": ctypes.c_void_p,  # an argument the export never reads
    "s": ctypes.POINTER(ctypes.c_char),  # a text buffer the export writes
}
_RESULT_TYPES = {"d": ctypes.c_double, "i": ctypes.c_int32, "b": ctypes.c_bool, "-": None}

# name: (result, arguments), one letter per argument as in _ARGUMENT_TYPES.
_EXPORTS = {
    # The shared engine and the per-value generators.
    "IniciaMT": ("b", ""),
    "RanMT": ("d", ""),
    "UnifMT": ("d", "dd"),
    "ExpoMT": ("d", "d"),
    "NormMT": ("d", "dd"),
    "GammMT": ("d", "dd"),
    "BetaMT": ("d", "dd"),
    "ErlaMT": ("d", "di"),
    "WeibMT": ("d", "dd"),
    "LogNMT": ("d", "dd"),
    "LogLMT": ("d", "dd"),
    "TriaMT": ("d", "ddd"),
    "PareMT": ("d", "dd"),
    "PeVIMT": ("d", "ddd"),
    "PeaVMT": ("d", "dd"),
    "JohBMT": ("d", "dddd"),
    "JohUMT": ("d", "dddd"),
    "HiexMT": ("d", "ddd"),
    "BernMT": ("i", "d"),
    "BinoMT": ("i", "di"),
    "BineMT": ("i", "id"),
    "SetPois": ("b", "diDIddDII"),
    "PoiAMT": ("i", "dIDidd"),
    "AliaMT": ("d", "DIDi"),
    # Seeds and streams.
    "SeedMT": ("b", "i"),
    "StreamNew": ("i", "ii"),
    "StreamFree": ("b", "i"),
    "StreamJump": ("b", "ii"),
    "StreamSave": ("i", "iI"),
    "StreamLoad": ("b", "iI"),
    # Fills: stream, count, out, then the per-value export's parameters.
    "RanMTFill": ("i", "iiD"),
    "UnifMTFill": ("i", "iiDdd"),
    "ExpoMTFill": ("i", "iiDd"),
    "NormMTFill": ("i", "iiDdd"),
    "GammMTFill": ("i", "iiDdd"),
    "BetaMTFill": ("i", "iiDdd"),
    "ErlaMTFill": ("i", "iiDdi"),
    "WeibMTFill": ("i", "iiDdd"),
    "LogNMTFill": ("i", "iiDdd"),
    "LogLMTFill": ("i", "iiDdd"),
    "TriaMTFill": ("i", "iiDddd"),
    "PareMTFill": ("i", "iiDdd"),
    "PeVIMTFill": ("i", "iiDddd"),
    "PeaVMTFill": ("i", "iiDdd"),
    "JohBMTFill": ("i", "iiDdddd"),
    "JohUMTFill": ("i", "iiDdddd"),
    "HiexMTFill": ("i", "iiDddd"),
    "BernMTFill": ("i", "iiId"),
    "BinoMTFill": ("i", "iiIdi"),
    "BineMTFill": ("i", "iiIid"),
    "PoiAMTFill": ("i", "iiIdIDidd"),
    "AliaMTFill": ("i", "iiDDIDi"),
    # Goodness of fit with fully specified laws.
    "KolSmir": ("d", "iDD"),
    "Kolm": ("d", "di"),
    "AndDarAc": ("d", "id"),
    # One interface over the families.
    "FitDist": ("i", "iiiDD"),
    "CdfDist": ("d", "iDd"),
    "SurvivalDist": ("d", "iDd"),
    "PdfDist": ("d", "iDd"),
    "LogPdfDist": ("d", "iDd"),
    "QuantileDist": ("d", "iDd"),
    "DrawDist": ("i", "iiDiD"),
    "GofStats": ("b", "iDiDD"),
    "GofBootstrap": ("i", "iiiDDiiiDDDD"),
    "GofReplicates": ("i", "iiii"),
    "FitCodeKind": ("i", "iiii"),
    # Counts, the empirical law and arrival rates.
    "FitPoisson": ("i", "iID"),
    "FitGeometric": ("i", "iID"),
    "FitNegBinomial": ("i", "iIDD"),
    "FitBinomial": ("i", "iIiD"),
    "PmfDiscrete": ("d", "iDi"),
    "LLDiscrete": ("d", "iDiI"),
    "ChiSquareGof": ("i", "iDiIDID"),
    "EmpiricalCdf": ("d", "diD"),
    "EmpiricalMTFill": ("i", "iiDiD"),
    "NhppRate": ("i", "iDdiDDD"),
    "NhppTest": ("i", "iDdiD"),
    "NhppMTFill": ("i", "iiDdddID"),
    # The registry: the families and fits the library knows, with their names.
    "FamilyCount": ("i", ""),
    "FamilyInfo": ("i", "iiiii"),
    "FamilyName": ("i", "isi"),
    "FamilyParameterName": ("i", "iisi"),
    "FitCount": ("i", ""),
    "FitInfo": ("i", "iiiiii"),
    "FitName": ("i", "iisi"),
    "MethodName": ("i", "isi"),
    # The fit report, named by a handle.
    "ReportNew": ("i", "iDIdiI"),
    "ReportFree": ("b", "i"),
    "ReportSample": ("i", "iID"),
    "ReportRow": ("i", "iiID"),
    "ReportRowFit": ("i", "iiiID"),
    "ReportRecommendation": ("i", "iiid"),
    "ReportParameterSets": ("i", "iiiD"),
    "ReportFitVerdict": ("i", "iiisi"),
    "ReportRecommendationText": ("i", "isi"),
    # Fits at the edge of their family.
    "FitSevML": ("i", "iDDD"),
    "FitLimit": ("i", "iiiDDD"),
    # Sequencing and location.
    "CoCr": ("-", "iDDI"),
    "CoSoHo": ("-", "iDDDI"),
    "atrad": ("-", "iDDDI"),
    "EstSec": ("-", "ivIDDdDdddDDddd"),
    "costoloc": ("d", "iDDDDDdd"),
    "Weisfeld": ("b", "iiddDDDdd"),
}


class LibraryError(RuntimeError):
    """The library cannot be found, or lacks an export this package needs."""


def candidates():
    """The places looked at, in order, as (description, path or loader name)."""
    places = [("beside the package", _PACKAGE_DIR / name) for name in _NAMES]
    configured = os.environ.get("SIMINPUT_LIBRARY")
    if configured:
        places.append(("SIMINPUT_LIBRARY", Path(configured)))
    places.append(("the source tree's build folder", _SOURCE_BUILD / "libsiminput.so"))
    installed = ctypes.util.find_library("siminput")
    if installed:
        places.append(("the system's loader", installed))
    return places


def locate():
    """The path (or loader name) of the library this package loads."""
    places = candidates()
    for where, path in places:
        if where == "the system's loader" or Path(path).is_file():
            return str(path)
        if where == "SIMINPUT_LIBRARY":
            raise LibraryError(f"SIMINPUT_LIBRARY is set to {path}, which is not a file")
    looked = ", ".join(f"{path} ({where})" for where, path in places)
    raise LibraryError(f"libsiminput.so not found; looked at {looked}. Build it (make build) or set SIMINPUT_LIBRARY.")


class Library:
    """The loaded library; each export is declared when first used."""

    def __init__(self, path):
        self.path = path
        self._dll = ctypes.CDLL(path)

    def has(self, name):
        return hasattr(self._dll, name)

    def __getattr__(self, name):
        if name not in _EXPORTS:
            raise AttributeError(name)
        try:
            function = getattr(self._dll, name)
        except AttributeError:
            raise LibraryError(f"{self.path} has no export {name}: it is older than this package") from None
        result, arguments = _EXPORTS[name]
        function.restype = _RESULT_TYPES[result]
        function.argtypes = [_ARGUMENT_TYPES[kind] for kind in arguments]
        setattr(self, name, function)
        return function

    def pointwise(self, name, family, params, values):
        """name(family, params, x) at every x of `values`: one of the family
        functions (CdfDist, SurvivalDist, PdfDist, LogPdfDist, QuantileDist), called
        through plain pointers, without a numpy check per value."""
        getattr(self, name)  # declared, or LibraryError
        function = self._dll[name]
        function.restype = ctypes.c_double
        function.argtypes = [_INT, _REAL, _REAL]
        params = np.ascontiguousarray(params, dtype=np.float64)
        family_cell, x = ctypes.c_int32(family), ctypes.c_double()
        family_ref, params_ref, x_ref = ctypes.byref(family_cell), params.ctypes.data_as(_REAL), ctypes.byref(x)
        values = np.asarray(values, dtype=np.float64)
        out = np.empty(values.shape)
        flat = out.reshape(-1)
        for i, value in enumerate(values.reshape(-1).tolist()):
            x.value = value
            flat[i] = function(family_ref, params_ref, x_ref)
        return out


_loaded = None
_lock = threading.Lock()


def lib():
    """The library, loaded on first use."""
    global _loaded
    if _loaded is None:
        with _lock:
            if _loaded is None:
                _loaded = Library(locate())
    return _loaded


def int_cell(value):
    return ctypes.byref(ctypes.c_int32(value))


def real_cell(value):
    return ctypes.byref(ctypes.c_double(value))


def text(export, *arguments):
    """The text an export writes NUL-terminated into a buffer whose capacity
    follows `arguments` (a registry name, a report's words); None where the
    export writes none.  The buffer grows once for a long text."""
    for capacity in (1024, 65536):
        buffer = ctypes.create_string_buffer(capacity)
        length = export(*arguments, buffer, int_cell(capacity))
        if length >= 0:
            return buffer.raw[:length].decode("utf-8")
    return None
