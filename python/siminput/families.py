"""The families and fits the library knows, read from its registry
(FamilyInfo, FamilyName, FamilyParameterName, FitInfo, FitName, MethodName),
with what the package adds to each family: its scipy.stats equivalent and a
note on its parametrisation.

A parameter vector is in the library's own parametrisation, the order its
fits write them: the normal law takes the variance, the exponential and
Weibull laws a rate (the reciprocal of the scale), the beta law its minimum
and range, the triangular law its minimum, maximum and mode.  The tables
are read from the library when first used, so that importing the package
does not load it.
"""

import ctypes
import functools
import math
from dataclasses import dataclass

from ._library import int_cell, lib, text

# SIMINPUT_KIND_* of siminput.h.
KINDS = ("continuous", "counts")
# SIMINPUT_FIT_* flags of siminput.h.
_JUDGED_BY_LIMIT, _LOCATION_GIVEN, _DEFAULT = 1, 2, 4


@dataclass(frozen=True)
class Family:
    """A family of the registry: its code (SIMINPUT_FAMILY_*), name, the
    names of its parameter cells, its kind ("continuous" or "counts"), the
    cell of its location (None for a family without one) and the methods of
    its fits, in the registry's order."""

    code: int
    name: str
    parameters: tuple
    kind: str
    location: object
    methods: tuple

    @property
    def discrete(self):
        return self.kind == "counts"

    @property
    def note(self):
        """How the library's parameters read, where scipy's differ."""
        return _NOTES.get(self.code, "")

    def to_scipy(self, params):
        """The frozen scipy.stats distribution with the same law."""
        try:
            return _SCIPY[self.code](*params)
        except KeyError:
            raise NotImplementedError(f"no scipy.stats equivalent of the {self.name} family") from None

    def __repr__(self):
        return f"<Family {self.code} {self.name} ({', '.join(self.parameters)})>"


@dataclass(frozen=True)
class FitPair:
    """A (family, method) fit of the registry: the export it runs, its
    smallest sample, the parameters it estimates (what AIC and BIC count)
    and its flags."""

    family: Family
    method: str
    method_code: int
    export: str
    minimum: int
    estimated: int
    flags: int

    @property
    def judged(self):
        """Whether the library judges where the fit stops (FitLimit)."""
        return bool(self.flags & _JUDGED_BY_LIMIT)

    @property
    def location_given(self):
        """Whether the location is the caller's (the CML fits)."""
        return bool(self.flags & _LOCATION_GIVEN)

    @property
    def default(self):
        """Whether a report runs it when no list of fits is given."""
        return bool(self.flags & _DEFAULT)

    @property
    def label(self):
        return f"{self.family.name} {self.method}"

    def __repr__(self):
        return f"<FitPair {self.label} ({self.export})>"


@functools.lru_cache(maxsize=None)
def _registry():
    """(families, fits, methods) as the library lists them."""
    library = lib()
    raw = []
    for index in range(library.FamilyCount()):
        cells = [ctypes.c_int32() for _ in range(4)]
        if library.FamilyInfo(int_cell(index), *map(ctypes.byref, cells)) < 0:
            continue
        code, count, kind, location = (cell.value for cell in cells)
        name = text(library.FamilyName, int_cell(code))
        names = tuple(text(library.FamilyParameterName, int_cell(code), int_cell(j)) for j in range(count))
        raw.append((code, name, names, KINDS[kind], None if location < 0 else location))
    pairs, methods = [], {}
    for index in range(library.FitCount()):
        cells = [ctypes.c_int32() for _ in range(5)]
        if library.FitInfo(int_cell(index), *map(ctypes.byref, cells)) < 0:
            continue
        pairs.append(tuple(cell.value for cell in cells))
    for _, method, _, _, _ in pairs:
        methods.setdefault(method, text(library.MethodName, int_cell(method)))
    families = tuple(
        Family(code, name, names, kind, location, tuple(dict.fromkeys(methods[m] for f, m, *_ in pairs if f == code)))
        for code, name, names, kind, location in raw
    )
    by_code = {entry.code: entry for entry in families}
    fits = tuple(
        FitPair(by_code[f], methods[m], m, text(library.FitName, int_cell(f), int_cell(m)), minimum, estimated, flags)
        for f, m, minimum, estimated, flags in pairs
    )
    method_codes = {name: code for code, name in sorted(methods.items())}
    return families, fits, method_codes


def families():
    """Every family of the registry, in its order."""
    return _registry()[0]


def fits():
    """Every (family, method) fit of the registry, in its order."""
    return _registry()[1]


def methods():
    """The method codes by the names the registry gives them ("ML", "CvM", ...)."""
    return dict(_registry()[2])


# FAMILIES, COUNT_FAMILIES, FITS and METHODS are read from the library on
# first use.
def __getattr__(name):
    if name == "FAMILIES":
        return families()
    if name == "COUNT_FAMILIES":
        return tuple(entry for entry in families() if entry.discrete)
    if name == "FITS":
        return fits()
    if name == "METHODS":
        return methods()
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


def _key(name):
    return "".join(str(name).lower().replace("_", " ").replace("-", " ").split())


def family(name):
    """The family called `name` ("gamma", "Weibull", "johnson_sb",
    "negative binomial", ...) or with that code."""
    if isinstance(name, Family):
        return name
    for entry in families():
        if (isinstance(name, int) and entry.code == name) or (isinstance(name, str) and _key(entry.name) == _key(name)):
            return entry
    known = ", ".join(entry.name for entry in families())
    raise ValueError(f"unknown family {name!r}; the families are {known}")


def method(name, of=None):
    """The method's name as the registry spells it ("ML", "CvM", "CvM1",
    "MSP", "CML"); with `of`, a method that family has a fit by."""
    found = next((spelled for spelled in methods() if spelled.lower() == str(name).lower()), None)
    if found is None:
        raise ValueError(f"unknown method {name!r}; the methods are {', '.join(methods())}")
    if of is not None and found not in of.methods:
        raise ValueError(f"the {of.name} family has no {found} fit (it has {', '.join(of.methods)})")
    return found


def fit_pair(family_code, method_code):
    """The registry's fit of that family and method, or None."""
    for pair in fits():
        if pair.family.code == family_code and pair.method_code == method_code:
            return pair
    return None


# How the library's parameters read, by family code.
_NOTES = {
    1: "rate is the reciprocal of scipy's scale; location is scipy's loc",
    2: "lower and upper are the ends of the support",
    3: "the second parameter is the variance, not the standard deviation",
    4: "scipy's gamma(shape, loc=location, scale=scale)",
    5: "rate is the reciprocal of scipy's scale (weibull_min)",
    6: "minimum, maximum and the mode; scipy's triang takes c = (mode - minimum)/(maximum - minimum)",
    7: "minimum and range are scipy's loc and scale; alpha and beta its shapes",
    8: "(ln((x - shift)/(shift + range - x)) - mu)/sigma is standard normal",
    9: "ln(x - shift) is normal with mean mu and standard deviation sigma",
    10: "(asinh((x - shift)/scale) - mu)/sigma is standard normal",
    11: "lambda is the mean",
    12: "failures before the first success with probability p (scipy's geom counts trials)",
    13: "failures before the r-th success with probability p; r need not be whole",
    14: "N trials with probability p each",
    15: "F = 1 - exp(-exp((x - location)/scale)), scipy's gumbel_l",
}


# scipy.stats equivalents.  Johnson SB and SU: scipy writes z = a + b g(y)
# with y = (x - loc) / scale, the library (g(y) - mu) / sigma, so
# a = -mu / sigma and b = 1 / sigma.  A negative Johnson SU scale mirrors the
# law: the same as its magnitude with mu negated.
def _exponential(location, rate):
    from scipy import stats

    return stats.expon(loc=location, scale=1.0 / rate)


def _uniform(lower, upper):
    from scipy import stats

    return stats.uniform(loc=lower, scale=upper - lower)


def _normal(mean, variance):
    from scipy import stats

    return stats.norm(loc=mean, scale=math.sqrt(variance))


def _gamma(location, shape, scale):
    from scipy import stats

    return stats.gamma(shape, loc=location, scale=scale)


def _weibull(location, shape, rate):
    from scipy import stats

    return stats.weibull_min(shape, loc=location, scale=1.0 / rate)


def _triangular(minimum, maximum, mode):
    from scipy import stats

    return stats.triang((mode - minimum) / (maximum - minimum), loc=minimum, scale=maximum - minimum)


def _beta(minimum, range_, alpha, beta):
    from scipy import stats

    return stats.beta(alpha, beta, loc=minimum, scale=range_)


def _johnson_sb(mu, sigma, shift, range_):
    from scipy import stats

    return stats.johnsonsb(-mu / sigma, 1.0 / sigma, loc=shift, scale=range_)


def _lognormal(mu, sigma, shift):
    from scipy import stats

    return stats.lognorm(sigma, loc=shift, scale=math.exp(mu))


def _johnson_su(mu, sigma, shift, scale):
    from scipy import stats

    if scale < 0:
        mu, scale = -mu, -scale
    return stats.johnsonsu(-mu / sigma, 1.0 / sigma, loc=shift, scale=scale)


def _poisson(lam):
    from scipy import stats

    return stats.poisson(lam)


def _geometric(p):
    from scipy import stats

    return stats.geom(p, loc=-1)


def _negative_binomial(r, p):
    from scipy import stats

    return stats.nbinom(r, p)


def _binomial(trials, p):
    from scipy import stats

    return stats.binom(int(trials), p)


def _smallest_extreme_value(location, scale):
    from scipy import stats

    return stats.gumbel_l(loc=location, scale=scale)


_SCIPY = {
    1: _exponential,
    2: _uniform,
    3: _normal,
    4: _gamma,
    5: _weibull,
    6: _triangular,
    7: _beta,
    8: _johnson_sb,
    9: _lognormal,
    10: _johnson_su,
    11: _poisson,
    12: _geometric,
    13: _negative_binomial,
    14: _binomial,
    15: _smallest_extreme_value,
}
