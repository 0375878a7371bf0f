"""siminput: modelling the inputs of simulation studies.

    import siminput
    result = siminput.fit(data)          # the library's fit report, ranked by AIC
    result.recommendation.text, result.recommended, result.table()
    result.save("law.json")              # for `siminput sample --law law.json`
    siminput.fit(counts, discrete=True)  # the count laws
    siminput.arrivals(times, cycle=24, bins=24)  # a rate over the day
    with siminput.Stream(seed=7, substream=0) as s:
        s.gamma(2.5, 0.8, size=1000)
        siminput.Law.load("law.json").rvs(1000, stream=s)

The numerical work runs in libsiminput.so through ctypes; see
siminput._library for how the library is found.  FAMILIES, COUNT_FAMILIES,
FITS and METHODS are the library's registry, read when first used.
"""

from . import families as _families
from .arrivals import Arrivals, arrivals
from .families import Family, FitPair, family
from .fitting import (DataLooksDiscrete, FitResult, GofResult, Recommendation, Row, RowFit, SampleSummary, fit,
                      gof)
from .laws import Law, LawFit
from .operations import Location, Schedule, locate, schedule
from .stream import AliasTable, Stream
from ._library import LibraryError, locate as library_path

_REGISTRY = ("FAMILIES", "COUNT_FAMILIES", "FITS", "METHODS")


def __getattr__(name):
    if name in _REGISTRY:
        return getattr(_families, name)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


__all__ = [
    "AliasTable",
    "Arrivals",
    "COUNT_FAMILIES",
    "DataLooksDiscrete",
    "FAMILIES",
    "FITS",
    "Family",
    "FitPair",
    "FitResult",
    "GofResult",
    "Law",
    "LawFit",
    "LibraryError",
    "Location",
    "METHODS",
    "Recommendation",
    "Row",
    "RowFit",
    "SampleSummary",
    "Schedule",
    "Stream",
    "arrivals",
    "family",
    "fit",
    "gof",
    "library_path",
    "locate",
    "schedule",
]
