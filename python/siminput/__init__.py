"""siminput: modelling the inputs of simulation studies.

    import siminput
    result = siminput.fit(data)          # every family, ranked by AIC
    siminput.fit(counts, discrete=True)  # the four count laws
    siminput.arrivals(times, cycle=24, bins=24)  # a rate over the day
    result.best.params, result.table()
    with siminput.Stream(seed=7, substream=0) as s:
        s.gamma(2.5, 0.8, size=1000)

The numerical work runs in libsiminput.so through ctypes; see
siminput._library for how the library is found.
"""

from .arrivals import Arrivals, arrivals
from .counts import COUNT_FAMILIES, CountFit, CountFitResult
from .families import FAMILIES, METHODS, Family
from .fitting import DataLooksDiscrete, Fit, FitResult, GofResult, Limit, fit, gof
from .operations import Location, Schedule, locate, schedule
from .stream import AliasTable, Stream
from ._library import LibraryError, locate as library_path

__all__ = [
    "AliasTable",
    "Arrivals",
    "COUNT_FAMILIES",
    "CountFit",
    "CountFitResult",
    "DataLooksDiscrete",
    "FAMILIES",
    "Family",
    "Fit",
    "FitResult",
    "GofResult",
    "LibraryError",
    "Limit",
    "Location",
    "METHODS",
    "Schedule",
    "Stream",
    "arrivals",
    "fit",
    "gof",
    "library_path",
    "locate",
    "schedule",
]
