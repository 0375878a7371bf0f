"""The ten families the library fits, their parameters and methods.

A parameter vector is in the library's own parametrisation, the order its
fit writes them: the normal law takes the variance, the exponential and
Weibull laws a rate (the reciprocal of the scale), the beta law its minimum
and range, the triangular law its minimum, maximum and mode.
"""

import functools
import math
from dataclasses import dataclass

import numpy as np

# The library's method codes, by the names the tool prints.
METHODS = {"ML": 1, "CvM": 2, "CvM1": 3, "MSP": 4}
METHOD_TEXT = {
    "ML": "maximum likelihood",
    "CvM": "minimum Cramer-von Mises distance",
    "CvM1": "minimum Cramer-von Mises distance, shift held at Cooke's estimate",
    "MSP": "maximum spacing (mean log spacing)",
}


@dataclass(frozen=True)
class Family:
    code: int
    name: str
    parameters: tuple
    methods: tuple

    def to_scipy(self, params):
        """The frozen scipy.stats distribution with the same law."""
        return _SCIPY[self.code](*params)


FAMILIES = (
    Family(1, "exponential", ("location", "rate"), ("ML", "CvM")),
    Family(2, "uniform", ("lower", "upper"), ("CvM",)),
    Family(3, "normal", ("mean", "variance"), ("ML", "CvM")),
    Family(4, "gamma", ("location", "shape", "scale"), ("ML", "CvM", "MSP")),
    Family(5, "Weibull", ("location", "shape", "rate"), ("ML", "CvM", "MSP")),
    Family(6, "triangular", ("minimum", "maximum", "mode"), ("ML", "CvM")),
    Family(7, "beta", ("minimum", "range", "alpha", "beta"), ("ML", "CvM", "MSP")),
    Family(8, "Johnson SB", ("mu", "sigma", "shift", "range"), ("ML", "CvM")),
    Family(9, "lognormal", ("mu", "sigma", "shift"), ("ML", "CvM", "CvM1", "MSP")),
    Family(10, "Johnson SU", ("mu", "sigma", "shift", "scale"), ("ML", "CvM")),
)


# The families whose fits can head to an edge of the family (a location or
# end points going to infinity, or a location on the smallest value), and
# the methods whose answers the library judges.
LOCATION_FAMILIES = frozenset(("gamma", "Weibull", "beta", "Johnson SB", "lognormal", "Johnson SU"))
JUDGED_METHODS = frozenset(("ML", "MSP"))

# The smallest-extreme-value law, F(x) = 1 - exp(-exp((x - location)/scale)):
# the Weibull law's limit as its location goes to minus infinity, fitted by
# FitSevML, family 15 of the library's family interface.
SEV = Family(15, "smallest extreme value", ("location", "scale"), ("ML",))

# The laws a fit may head to, by the code the library's judgement returns.
LIMIT_LAWS = {3: FAMILIES[2], 4: FAMILIES[3], 9: FAMILIES[8], 15: SEV}
# The mirror images -X of a gamma or lognormal X (FitLimit -3, -4): no family
# takes them; their parameters are those of the family's fit to -x.
MIRRORED_LAWS = {-3: FAMILIES[3], -4: FAMILIES[8]}


def _key(name):
    return " ".join(str(name).lower().replace("_", " ").replace("-", " ").split())


_BY_KEY = {_key(family.name): family for family in FAMILIES}
_METHOD_BY_KEY = {name.lower(): name for name in METHODS}


def family(name):
    """The family called `name` ("gamma", "Weibull", "johnson_sb", ...)."""
    if isinstance(name, Family):
        return name
    found = _BY_KEY.get(_key(name))
    if found is None:
        known = ", ".join(f.name for f in FAMILIES)
        raise ValueError(f"unknown family {name!r}; the families are {known}")
    return found


def method(name, of=None):
    """The method's name as the library's tables spell it ("ML", "CvM", "CvM1")."""
    found = _METHOD_BY_KEY.get(str(name).lower())
    if found is None:
        raise ValueError(f"unknown method {name!r}; the methods are {', '.join(METHODS)}")
    if of is not None and found not in of.methods:
        raise ValueError(f"the {of.name} family has no {found} fit (it has {', '.join(of.methods)})")
    return found


@functools.lru_cache(maxsize=None)
def spacing_available():
    """Whether the library's family interface has the maximum-spacing fits:
    FitDist's gamma spacing fit of a plain sample is not refused."""
    from ._library import int_cell, lib

    sample = np.array([1.0, 1.5, 2.2, 2.9, 3.1, 4.0, 4.8, 6.5, 7.7, 11.0])
    params = np.full(4, np.nan)
    code = lib().FitDist(int_cell(4), int_cell(METHODS["MSP"]), int_cell(sample.size), sample, params)
    return code != -1


def pairs(families=None, methods=None):
    """The (family, method) pairs to fit, in the tool's order.  The
    maximum-spacing fits join when the library has them."""
    chosen = FAMILIES if families is None else [family(name) for name in _as_list(families)]
    wanted = None if methods is None else {method(name) for name in _as_list(methods)}
    if (wanted is None or "MSP" in wanted) and not spacing_available():
        if wanted == {"MSP"}:
            raise ValueError("this library has no maximum-spacing fits in its family interface")
        wanted = set(METHODS) - {"MSP"} if wanted is None else wanted - {"MSP"}
    selected = [(f, m) for f in chosen for m in f.methods if wanted is None or m in wanted]
    if not selected:
        raise ValueError("no fit left: none of the families chosen has any of the methods chosen")
    return selected


def bootstrap_replicates(entry, method, n, requested):
    """The bootstrap replicates a fit takes, as the tool takes them: the
    library's GofReplicates, all that are asked for except for the fits whose
    refits are slow, which take at most a number fixed by the fit and n."""
    from ._library import int_cell, lib

    return lib().GofReplicates(int_cell(entry.code), int_cell(METHODS[method]), int_cell(n), int_cell(requested))


def _as_list(names):
    return [names] if isinstance(names, str) else list(names)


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


def _sev(location, scale):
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
    15: _sev,
}
