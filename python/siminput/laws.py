"""A law: a family of the library with its parameters, its functions and
variates from the library's family interface (CdfDist, SurvivalDist,
PdfDist, LogPdfDist, QuantileDist, DrawDist), and the law file it shares
with the tool (`siminput fit --save`, `siminput sample --law`):

    {"format": "siminput law", "version": 1,
     "family": "gamma", "family_code": 4,
     "parameters": {"location": 0.0727, "shape": 2.47, "scale": 0.841},
     "fit": {"method": "ML", "method_code": 1, "code": 12,
             "fits": ["gamma ML", "beta ML → gamma"], "location_given": false},
     "sample_size": 200,
     "bootstrap": {"replicates": 199, "seed": 1, "parameter_sets": [[...], ...]}}

"fit" is left out for a law no fit made, "sample_size" when it is not
known, "bootstrap" when none ran; numbers are written in the shortest text
that reads back to the same bits.
"""

import json
import math
from dataclasses import dataclass

import numpy as np

from . import families as _families
from ._library import int_cell, lib
from .stream import Stream, _shape_of

FORMAT = "siminput law"
VERSION = 1
_CELLS = 4  # SIMINPUT_MAX_PARAMS
_INT32_MIN, _INT32_MAX = -(2**31), 2**31 - 1


@dataclass(frozen=True)
class LawFit:
    """How a law was fitted: the method of the fit its bootstrap refits by,
    that fit's result code, the labels of every fit that reached the law
    ("gamma ML", "beta ML → gamma") and whether the location was given."""

    method: str
    method_code: int
    code: int
    fits: tuple = ()
    location_given: bool = False


class Law:
    """A family with its parameters, by name in the library's
    parametrisation (see siminput.families).

    Law("gamma", {"location": 0, "shape": 2.5, "scale": 0.8}) or
    Law("gamma", [0, 2.5, 0.8]).  A law from a fit also carries how it was
    fitted (`fit`, a LawFit), the sample size and its bootstrap: the
    replicates, seed and `parameter_sets`, the parameters of each
    successful refit (an (S, k) array, empty without a bootstrap).
    """

    def __init__(self, family, params, fit=None, sample_size=None, replicates=0, seed=None, parameter_sets=None):
        entry = _families.family(family)
        self.family_entry = entry
        self.params = _named(entry, params)
        self.fit = fit
        self.sample_size = sample_size
        self.replicates = int(replicates)
        self.seed = seed
        k = len(entry.parameters)
        sets = np.empty((0, k)) if parameter_sets is None else np.array(parameter_sets, dtype=np.float64)
        self.parameter_sets = sets.reshape(-1, k)

    @property
    def family(self):
        return self.family_entry.name

    @property
    def family_code(self):
        return self.family_entry.code

    @property
    def discrete(self):
        return self.family_entry.discrete

    def vector(self):
        """The parameter vector as the library takes it (4 cells, NaN past
        the family's)."""
        vector = np.full(_CELLS, np.nan)
        vector[: len(self.params)] = list(self.params.values())
        return vector

    def __eq__(self, other):
        if not isinstance(other, Law):
            return NotImplemented
        return (self.family_code, _bits(self.vector()), self.fit, self.sample_size, self.replicates, self.seed,
                self.parameter_sets.shape, _bits(self.parameter_sets)) == (
            other.family_code, _bits(other.vector()), other.fit, other.sample_size, other.replicates, other.seed,
            other.parameter_sets.shape, _bits(other.parameter_sets))

    __hash__ = None

    def __repr__(self):
        params = ", ".join(f"{name}={value:.6g}" for name, value in self.params.items())
        return f"<Law {self.family}: {params}>"

    # The library's functions of the law.
    def _evaluate(self, export, x):
        out = lib().pointwise(export, self.family_code, self.vector(), x)
        return out.item() if out.ndim == 0 else out

    def cdf(self, x):
        """P(X <= x) from the library."""
        return self._evaluate("CdfDist", x)

    def sf(self, x):
        """P(X > x) from the library, computed from the upper tail."""
        return self._evaluate("SurvivalDist", x)

    def pdf(self, x):
        """The density from the library (a count law: P(X = x), 0 at any x
        that is not whole)."""
        return self._evaluate("PdfDist", x)

    def pmf(self, k):
        """P(X = k) of a count law."""
        return self.pdf(k)

    def logpdf(self, x):
        """The log density from the library, computed in logs: finite where
        the density underflows to 0 far in a tail, -inf outside the
        support."""
        return self._evaluate("LogPdfDist", x)

    def ppf(self, q):
        """The quantile function, the inverse of cdf."""
        return self._evaluate("QuantileDist", q)

    def rvs(self, size=None, stream=None):
        """Variates of the law from its family's generator (DrawDist).
        stream: a Stream, a seed for a new Stream, or None for the library's
        shared engine.  A count law gives int32 counts."""
        if stream is None:
            return self._draw(size, Stream.shared())
        if isinstance(stream, Stream):
            return self._draw(size, stream)
        with Stream(stream) as own:
            return self._draw(size, own)

    def _draw(self, size, stream):
        shape, count = _shape_of(size)
        out = np.empty(count)
        drawn = lib().DrawDist(stream._live(), int_cell(self.family_code), self.vector(), int_cell(count), out)
        if drawn != count:
            raise ValueError(f"the library draws no {self.family} variates with {_shown(self.params)}")
        if self.discrete:
            out = out.astype(np.int32)
        return out[0].item() if shape is None else out.reshape(shape)

    def drawable(self):
        """Whether the library draws from the law (DrawDist takes its
        parameters; nothing is drawn)."""
        return lib().DrawDist(int_cell(0), int_cell(self.family_code), self.vector(), int_cell(0), np.empty(1)) == 0

    def to_scipy(self):
        """The frozen scipy.stats distribution of the same law."""
        return self.family_entry.to_scipy(list(self.params.values()))

    # The law file.
    def as_dict(self):
        """The law file's document (ValueError for a parameter that is not
        finite)."""
        for what, values in (("the parameters", self.vector()[: len(self.params)]), ("a parameter set", self.parameter_sets)):
            if not np.all(np.isfinite(values)):
                raise ValueError(f"{what} of the {self.family} law must be finite to be saved ({_shown(self.params)})")
        document = {"format": FORMAT, "version": VERSION, "family": self.family, "family_code": self.family_code,
                    "parameters": dict(self.params)}
        if self.fit is not None:
            document["fit"] = {"method": self.fit.method, "method_code": self.fit.method_code, "code": self.fit.code,
                               "fits": list(self.fit.fits), "location_given": self.fit.location_given}
        if self.sample_size:
            document["sample_size"] = self.sample_size
        if self.replicates > 0:
            document["bootstrap"] = {"replicates": self.replicates, "seed": self.seed,
                                     "parameter_sets": self.parameter_sets.tolist()}
        return document

    def save(self, path):
        """Writes the law file that `siminput sample --law` draws from."""
        text = json.dumps(self.as_dict(), indent=2, ensure_ascii=False, allow_nan=False)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text + "\n")

    @classmethod
    def load(cls, path):
        """The law of a law file; ValueError naming the file for one that is
        not JSON, another format or version, an unknown family, parameters
        missing, not the family's or not finite, parameters the library
        cannot draw from, or a "fit" or "bootstrap" entry of the wrong
        shape."""
        with open(path, encoding="utf-8") as source:
            try:
                document = json.load(source)
            except json.JSONDecodeError as error:
                raise ValueError(f"law file '{path}': not JSON ({error})") from None
        return _read(document, lambda why: ValueError(f"law file '{path}': {why}"))


def _named(entry, params):
    """The parameters by the family's names, in its order, as floats."""
    names = entry.parameters
    if isinstance(params, dict):
        unknown = [name for name in params if name not in names]
        missing = [name for name in names if name not in params]
        if unknown or missing:
            raise ValueError(f"the {entry.name} law takes {', '.join(names)}")
        return {name: float(params[name]) for name in names}
    values = [float(value) for value in params]
    if len(values) != len(names):
        raise ValueError(f"the {entry.name} law takes {len(names)} parameters: {', '.join(names)}")
    return dict(zip(names, values))


def _shown(params):
    return ", ".join(f"{name} {value:g}" for name, value in params.items())


def _bits(values):
    return np.ascontiguousarray(values, dtype=np.float64).tobytes()


def _read(document, refuse):
    """The law of a law file's document; refuse(why) makes the error."""

    def member(mapping, key, where=""):
        if key not in mapping:
            raise refuse(f'no "{key}"' + (f" in {where}" if where else ""))
        return mapping[key]

    def whole(value, what, lowest):
        if isinstance(value, bool) or not isinstance(value, int) or not lowest <= value <= _INT32_MAX:
            raise refuse(f"{what} must be a whole number from {lowest} to {_INT32_MAX}")
        return value

    def finite(value, what):
        if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
            raise refuse(f"{what} must be a finite number")
        return float(value)

    if not isinstance(document, dict):
        raise refuse("not a JSON object")
    if member(document, "format") != FORMAT:
        raise refuse(f'its "format" is not "{FORMAT}"')
    version = member(document, "version")
    if version != VERSION or isinstance(version, bool):
        raise refuse(f"version {json.dumps(version)}: this package reads version {VERSION}")
    if "family" not in document and "family_code" not in document:
        raise refuse('it names no "family"')
    entry = None
    if "family" in document:
        try:
            entry = _families.family(str(document["family"]))
        except ValueError:
            raise refuse(f"unknown family '{document['family']}'") from None
    if "family_code" in document:
        code = whole(document["family_code"], '"family_code"', 1)
        by_code = next((f for f in _families.families() if f.code == code), None)
        if by_code is None:
            raise refuse(f"unknown family code {code}")
        if entry is not None and entry != by_code:
            raise refuse(f'"family" is {entry.name} but "family_code" {code} is {by_code.name}')
        entry = by_code
    parameters = member(document, "parameters")
    names = entry.parameters
    if not isinstance(parameters, dict):
        raise refuse(f'"parameters" must be an object ({", ".join(names)})')
    for name in parameters:
        if name not in names:
            raise refuse(f"'{name}' is not a parameter of {entry.name} ({', '.join(names)})")
    for name in names:
        if name not in parameters:
            raise refuse(f"the parameter '{name}' of {entry.name} is missing")
    values = {name: finite(parameters[name], f"the parameter '{name}'") for name in names}

    fit = None
    if "fit" in document:
        record = document["fit"]
        if not isinstance(record, dict):
            raise refuse('"fit" must be an object')
        method_code = whole(member(record, "method_code", '"fit"'), '"method_code"', 1)
        method = next((name for name, code in _families.methods().items() if code == method_code), None)
        if method is None:
            raise refuse(f"unknown method code {method_code}")
        if "method" in record and record["method"] != method:
            raise refuse(f'"method" {json.dumps(record["method"])} is not method code {method_code} ({method})')
        code = whole(record.get("code", 0), '"code"', _INT32_MIN)
        labels = record.get("fits", [])
        if not isinstance(labels, list) or not all(isinstance(label, str) for label in labels):
            raise refuse('"fits" must be a list of names')
        given = record.get("location_given", False)
        if not isinstance(given, bool):
            raise refuse('"location_given" must be true or false')
        fit = LawFit(method, method_code, code, tuple(labels), given)
    sample_size = None
    if "sample_size" in document:
        sample_size = whole(document["sample_size"], '"sample_size"', 1)
    replicates, seed, sets = 0, None, None
    if "bootstrap" in document:
        bootstrap = document["bootstrap"]
        if not isinstance(bootstrap, dict):
            raise refuse('"bootstrap" must be an object')
        replicates = whole(member(bootstrap, "replicates", '"bootstrap"'), '"replicates"', 1)
        seed = whole(member(bootstrap, "seed", '"bootstrap"'), '"seed"', _INT32_MIN)
        listed = member(bootstrap, "parameter_sets", '"bootstrap"')
        if not isinstance(listed, list):
            raise refuse('"parameter_sets" must be a list')
        if len(listed) > replicates:
            raise refuse(f"{len(listed)} parameter sets from {replicates} replicates")
        sets = []
        for r, cells in enumerate(listed, start=1):
            if not isinstance(cells, list) or len(cells) != len(names):
                raise refuse(f"parameter set {r} must be a list of {len(names)} numbers")
            sets.append([finite(value, f"parameter set {r} {name}") for value, name in zip(cells, names)])
    law = Law(entry, values, fit, sample_size, replicates, seed, sets)
    if not law.drawable():
        raise refuse(f"the library cannot draw from {entry.name} with {_shown(values)}")
    return law
