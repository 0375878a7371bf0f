"""Random variates from independent, reproducible streams.

A Stream is one MT19937 engine of the library: Stream(seed, substream=r) is
the engine seeded with `seed` and advanced by r jumps of 2^128 outputs, so
the substreams of one seed never overlap and replication r's stream can be
made directly.  Stream(123, 0) draws what the library's per-value exports
draw after loading.

Methods that share a name with numpy's Generator draw the same law with the
same parametrisation unless their docstring says otherwise; each array comes
from one call of the library's fill export, with exactly the values that
many per-value calls would give.  Parameters are scalars (no broadcasting).
Discrete laws return int32 arrays.  One stream must not be used from two
threads at once; different streams may.
"""

import ctypes
import functools
import math
import operator

import numpy as np

from ._library import int_cell, lib, real_cell

_INT32_MAX = 2**31 - 1

# Cells of a saved stream state (SIMINPUT_STREAM_STATE_WORDS): the engine's
# 624 words and the position of the next output in them.
STATE_WORDS = 625

# Largest Poisson mean for which the alias tables are built: beyond it the
# table's first probability e^-mean is no longer a normal double, and the
# library draws without tables.
_MAX_TABLED_POISSON_MEAN = 700.0


def _int32(value, what):
    try:
        number = operator.index(value)
    except TypeError:
        number = float(value)
        if not number.is_integer():
            raise ValueError(f"{what} must be a whole number, not {value!r}") from None
        number = int(number)
    if not -(2**31) <= number <= _INT32_MAX:
        raise ValueError(f"{what} must fit in 32 bits, not {value!r}")
    return number


def _real(value, what):
    try:
        return float(value)
    except (TypeError, ValueError):
        raise ValueError(f"{what} must be a number, not {value!r}") from None


def _reals(**named):
    """Cells for the named real parameters, in order."""
    return [real_cell(_real(value, name)) for name, value in named.items()]


def _shape_of(size):
    """(shape, count) of the result; shape None for one value."""
    if size is None:
        return None, 1
    shape = (size,) if np.ndim(size) == 0 else tuple(size)
    shape = tuple(_int32(extent, "size") for extent in shape)
    if any(extent < 0 for extent in shape):
        raise ValueError(f"size must not be negative: {size!r}")
    count = math.prod(shape)
    if count > _INT32_MAX:
        raise ValueError(f"size asks for {count} values; one call draws at most {_INT32_MAX}")
    return shape, count


@functools.lru_cache(maxsize=32)
def _poisson_tables(lam):
    """The alias tables SetPois builds for the mean `lam` (cells 1 ... n)."""
    if lam > _MAX_TABLED_POISSON_MEAN:
        n = 0
    else:
        n = int(math.ceil(lam + 6.0 * math.sqrt(lam) + 10.0))
    cells = n + 1
    Q = np.zeros(cells)
    prob = np.zeros(cells)
    alias = np.zeros(cells, np.int32)
    small = np.zeros(cells, np.int32)
    large = np.zeros(cells, np.int32)
    total, last = ctypes.c_double(), ctypes.c_double()
    lib().SetPois(real_cell(lam), int_cell(n), Q, alias, ctypes.byref(total), ctypes.byref(last), prob, small, large)
    for array in (Q, alias):
        array.flags.writeable = False
    return Q, alias, n, total.value, last.value


class AliasTable:
    """Walker's alias table (Vose's construction) for drawing `values` with
    probabilities proportional to `p` (equal when p is None).  Values of
    probability zero are left out, so they can never be drawn."""

    def __init__(self, values, p=None):
        values = np.asarray(values, dtype=np.float64).ravel()
        if values.size == 0:
            raise ValueError("an alias table needs at least one value")
        weights = np.ones(values.size) if p is None else np.asarray(p, dtype=np.float64).ravel()
        if weights.shape != values.shape:
            raise ValueError(f"{values.size} values but {weights.size} probabilities")
        if not np.all(np.isfinite(weights)) or np.any(weights < 0):
            raise ValueError("probabilities must be finite and not negative")
        keep = weights > 0
        if not keep.any():
            raise ValueError("the probabilities must not all be zero")
        values, weights = values[keep], weights[keep]
        n = values.size
        scaled = weights * (n / weights.sum())
        Q = np.ones(n)
        alias = np.arange(n, dtype=np.int32)
        small = [i for i in range(n) if scaled[i] < 1.0]
        large = [i for i in range(n) if scaled[i] >= 1.0]
        while small and large:
            s, l = small.pop(), large.pop()
            Q[s] = scaled[s]
            alias[s] = l
            scaled[l] = (scaled[l] + scaled[s]) - 1.0
            (small if scaled[l] < 1.0 else large).append(l)
        self.values, self.alias, self.Q = values, alias, Q


def _restore(seed, substream, state):
    stream = Stream(seed, substream)
    stream.load(state)
    return stream


class Stream:
    """An independent stream of the library's engine.

    Stream(seed=123, substream=0): the engine seeded with `seed` (any 32-bit
    integer; its bit pattern is used) and advanced by `substream` jumps of
    2^128 outputs.  Free it with close() or a `with` block; it is freed when
    collected otherwise.  A stream pickles with its state, so a copy goes on
    where the original stood.
    """

    def __init__(self, seed=123, substream=0):
        self.seed = _int32(seed, "seed")
        self.substream = _int32(substream, "substream")
        if self.substream < 0:
            raise ValueError(f"substream must not be negative: {substream!r}")
        self._handle = lib().StreamNew(int_cell(self.seed), int_cell(self.substream))
        if self._handle == 0:
            raise RuntimeError("the library could not make a new stream")
        self._owned = True

    @classmethod
    def shared(cls):
        """The library's shared engine, the one its per-value exports draw
        from (seeded with 123 at load).  Never freed."""
        stream = cls.__new__(cls)
        stream.seed, stream.substream, stream._handle, stream._owned = 123, 0, 0, False
        return stream

    # Lifetime.
    def close(self):
        """Frees the stream; later draws raise ValueError."""
        if getattr(self, "_owned", False) and self._handle is not None:
            lib().StreamFree(int_cell(self._handle))
        self._handle = None

    @property
    def closed(self):
        return self._handle is None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    def __repr__(self):
        state = "closed" if self.closed else f"handle {self._handle}"
        return f"Stream(seed={self.seed}, substream={self.substream}) [{state}]"

    def __reduce__(self):
        return _restore, (self.seed, self.substream, self.save())

    def _live(self):
        if self._handle is None:
            raise ValueError("the stream is closed")
        return int_cell(self._handle)

    # Position.
    def jump(self, jumps=1):
        """Advances the stream by `jumps` jumps of 2^128 outputs."""
        jumps = _int32(jumps, "jumps")
        if jumps < 0:
            raise ValueError(f"jumps must not be negative: {jumps}")
        if not lib().StreamJump(self._live(), int_cell(jumps)):
            raise RuntimeError("the library refused the jump")
        return self

    def save(self):
        """The whole engine state (int32 array) for load()."""
        cells = np.zeros(STATE_WORDS, np.int32)
        if lib().StreamSave(self._live(), cells) != STATE_WORDS:
            raise RuntimeError("the library could not save the stream")
        return cells

    def load(self, state):
        """Puts the stream where save() found it."""
        cells = np.ascontiguousarray(state, dtype=np.int32)
        if cells.shape != (STATE_WORDS,):
            raise ValueError(f"a stream state has {STATE_WORDS} int32 cells")
        if not lib().StreamLoad(self._live(), cells):
            raise ValueError("not a state that save() can write")
        return self

    # Drawing.
    def _fill(self, name, size, dtype, *parameters):
        shape, count = _shape_of(size)
        out = np.empty(count, dtype)
        drawn = getattr(lib(), name)(self._live(), int_cell(count), out, *parameters)
        if drawn != count:
            raise RuntimeError(f"{name} drew {drawn} of {count} values")
        if shape is None:
            return out[0].item()
        return out.reshape(shape)

    def _real_fill(self, name, size, *parameters):
        return self._fill(name, size, np.float64, *parameters)

    def _count_fill(self, name, size, *parameters):
        return self._fill(name, size, np.int32, *parameters)

    def random(self, size=None):
        """Uniform on [0, 1): multiples of 2^-53, two engine outputs each."""
        return self._real_fill("RanMTFill", size)

    def uniform(self, low=0.0, high=1.0, size=None):
        """low + (high - low) * random()."""
        return self._real_fill("UnifMTFill", size, *_reals(low=low, high=high))

    def exponential(self, scale=1.0, size=None):
        """Exponential with mean `scale` (as numpy: a mean, not a rate)."""
        return self._real_fill("ExpoMTFill", size, *_reals(scale=scale))

    def standard_exponential(self, size=None):
        return self.exponential(1.0, size)

    def normal(self, loc=0.0, scale=1.0, size=None):
        """Normal with mean `loc` and standard deviation `scale` (as numpy;
        the library's normal fits report the variance instead)."""
        return self._real_fill("NormMTFill", size, *_reals(loc=loc, scale=scale))

    def standard_normal(self, size=None):
        return self.normal(0.0, 1.0, size)

    def gamma(self, shape, scale=1.0, size=None):
        """Gamma with shape `shape` and scale `scale` (mean shape * scale)."""
        return self._real_fill("GammMTFill", size, *_reals(shape=shape, scale=scale))

    def beta(self, a, b, size=None):
        """Beta on (0, 1) with shapes a and b."""
        return self._real_fill("BetaMTFill", size, *_reals(a=a, b=b))

    def weibull(self, a, size=None, *, scale=1.0):
        """Weibull with shape `a`: P(X <= x) = 1 - exp(-(x / scale)^a).

        As numpy's with scale 1; `scale` (keyword only) stretches it.  The
        library takes a rate: it receives 1 / scale."""
        rate = 1.0 / _real(scale, "scale")
        return self._real_fill("WeibMTFill", size, real_cell(_real(a, "a")), real_cell(rate))

    def lognormal(self, mean=0.0, sigma=1.0, size=None):
        """exp of a normal with mean `mean` and standard deviation `sigma`."""
        return self._real_fill("LogNMTFill", size, *_reals(mean=mean, sigma=sigma))

    def triangular(self, left, mode, right, size=None):
        """Triangular on (left, right) with its mode at `mode`, as numpy's.

        The library takes the mode's position as a fraction of the range: it
        receives (mode - left) / (right - left)."""
        left, mode, right = _real(left, "left"), _real(mode, "mode"), _real(right, "right")
        if not left <= mode <= right or not left < right:
            raise ValueError(f"triangular needs left <= mode <= right and left < right: {left}, {mode}, {right}")
        fraction = (mode - left) / (right - left)
        return self._real_fill("TriaMTFill", size, real_cell(left), real_cell(right), real_cell(fraction))

    def poisson(self, lam=1.0, size=None):
        """Poisson with mean `lam`, from Walker alias tables of the mean
        (built once per mean and kept)."""
        lam = _real(lam, "lam")
        if not lam >= 0.0 or math.isinf(lam):
            raise ValueError(f"lam must be a finite number >= 0: {lam}")
        Q, alias, n, total, last = _poisson_tables(lam)
        return self._count_fill(
            "PoiAMTFill", size, real_cell(lam), alias, Q, int_cell(n), real_cell(total), real_cell(last)
        )

    def binomial(self, n, p, size=None):
        """Successes in n trials of probability p (n uniforms per value)."""
        n = _int32(n, "n")
        return self._count_fill("BinoMTFill", size, real_cell(_real(p, "p")), int_cell(n))

    def negative_binomial(self, n, p, size=None):
        """Failures before the n-th success, success probability p.  As
        numpy's, but n must be a whole number; counts beyond 2^31 - 1 come
        back as 2^31 - 1."""
        n = _int32(n, "n")
        return self._count_fill("BineMTFill", size, int_cell(n), real_cell(_real(p, "p")))

    def bernoulli(self, p, size=None):
        """1 with probability p, else 0."""
        return self._count_fill("BernMTFill", size, *_reals(p=p))

    def erlang(self, k, scale=1.0, size=None):
        """Erlang: the sum of k exponentials of mean `scale` (a mean per
        stage, not a rate); mean k * scale."""
        k = _int32(k, "k")
        return self._real_fill("ErlaMTFill", size, real_cell(_real(scale, "scale")), int_cell(k))

    def loglogistic(self, shape, scale=1.0, size=None):
        """Log-logistic: P(X <= x) = 1 / (1 + (x / scale)^-shape); `scale`
        is the median (scipy's fisk(shape, scale=scale))."""
        return self._real_fill("LogLMTFill", size, *_reals(shape=shape, scale=scale))

    def pareto(self, a, size=None, *, scale=1.0):
        """Pareto: P(X > x) = (scale / x)^a for x >= scale.

        Not numpy's law: numpy's pareto draws the Lomax law, which is this
        one with scale 1 shifted down by 1.  The library takes 1 / a: it
        receives that reciprocal."""
        a = _real(a, "a")
        return self._real_fill("PareMTFill", size, real_cell(_real(scale, "scale")), real_cell(1.0 / a))

    def pearson5(self, shape, scale=1.0, size=None):
        """Pearson type V (inverse gamma): scale / gamma(shape, 1); scipy's
        invgamma(shape, scale=scale)."""
        return self._real_fill("PeaVMTFill", size, *_reals(shape=shape, scale=scale))

    def pearson6(self, shape1, shape2, scale=1.0, size=None):
        """Pearson type VI: gamma(shape1, scale) / gamma(shape2, 1); scipy's
        betaprime(shape1, shape2, scale=scale)."""
        return self._real_fill("PeVIMTFill", size, *_reals(shape1=shape1, shape2=shape2, scale=scale))

    def johnson_sb(self, mu, sigma, shift, range, size=None):
        """Johnson SB on (shift, shift + range): shift + range / (1 + exp(-Z)),
        Z normal with mean mu and standard deviation sigma (the parameters of
        the library's Johnson SB fits)."""
        return self._real_fill("JohBMTFill", size, *_reals(mu=mu, sigma=sigma, shift=shift, range=range))

    def johnson_su(self, mu, sigma, shift, scale, size=None):
        """Johnson SU: shift + scale * sinh(Z), Z normal with mean mu and
        standard deviation sigma (the parameters of the library's Johnson SU
        fits)."""
        return self._real_fill("JohUMTFill", size, *_reals(mu=mu, sigma=sigma, shift=shift, scale=scale))

    def hyperexponential(self, p, mean1, mean2, size=None):
        """With probability p an exponential of mean `mean1`, otherwise of
        mean `mean2` (means, not rates); two uniforms per value."""
        return self._real_fill("HiexMTFill", size, *_reals(p=p, mean1=mean1, mean2=mean2))

    def alias(self, values, p=None, size=None):
        """Draws from `values` with probabilities proportional to `p`
        (numpy's choice with replacement; another algorithm, so other
        numbers), by Walker's alias method.  `values` may be an AliasTable
        built once for many calls."""
        table = values if isinstance(values, AliasTable) else AliasTable(values, p)
        return self._real_fill("AliaMTFill", size, table.values, table.alias, table.Q, int_cell(table.values.size))

    def empirical(self, sample, size=None):
        """The empirical law of `sample` (any order, at least one finite
        value): the continuous law whose distribution function runs linearly
        between the sorted values, from 0 at the smallest to 1 at the
        largest; the fallback when no family fits.  One uniform per value."""
        x = np.sort(np.asarray(sample, dtype=np.float64).ravel())
        if x.size == 0:
            raise ValueError("the empirical law needs at least one value")
        if not np.all(np.isfinite(x)):
            raise ValueError("the empirical law's values must be finite numbers")
        if x.size > _INT32_MAX:
            raise ValueError(f"{x.size} values: at most {_INT32_MAX}")
        return self._real_fill("EmpiricalMTFill", size, int_cell(x.size), x)

    def nhpp(self, rates, cycle, horizon, start=0.0):
        """Arrival times on [start, start + horizon) of the non-homogeneous
        Poisson process whose rate is rates[b] (arrivals per unit time) on
        the b-th of len(rates) equal bins of every cycle of length `cycle`,
        time 0 starting a cycle: exact inversion of the cumulative rate, one
        unit exponential per arrival and one more beyond the horizon.  An
        increasing float64 array (empty when every rate is 0)."""
        rates = np.ascontiguousarray(np.asarray(rates, dtype=np.float64).ravel())
        if rates.size == 0:
            raise ValueError("nhpp needs at least one rate")
        if not np.all(np.isfinite(rates)) or np.any(rates < 0):
            raise ValueError("the rates must be finite and not negative")
        cycle, horizon, start = _real(cycle, "cycle"), _real(horizon, "horizon"), _real(start, "start")
        if not (cycle > 0 and math.isfinite(cycle)):
            raise ValueError(f"cycle must be positive and finite: {cycle}")
        if not (horizon >= 0 and math.isfinite(horizon)) or not math.isfinite(start):
            raise ValueError(f"horizon must be finite and not negative, start finite: {horizon}, {start}")
        expected = float(rates.mean()) * horizon
        guess = min(int(expected + 6.0 * math.sqrt(expected) + 16.0), _INT32_MAX) if expected < _INT32_MAX else 0
        return self._nhpp_fill(rates, cycle, start, horizon, guess)

    def _nhpp_fill(self, rates, cycle, start, horizon, capacity):
        """NhppMTFill with room for `capacity` arrivals; when more are
        needed, the stream goes back where it stood and draws them again
        into room for all."""
        state = self.save()
        room = np.array([capacity], np.int32)
        out = np.empty(max(capacity, 1))
        cells = (int_cell(rates.size), rates, real_cell(cycle), real_cell(start), real_cell(horizon))
        count = lib().NhppMTFill(self._live(), *cells, room, out)
        if count == -2:
            out = np.empty(int(room[0]))
            self.load(state)
            count = lib().NhppMTFill(self._live(), *cells, room, out)
        if count < 0:
            raise ValueError("NhppMTFill refused: more than 2^31 - 1 arrivals expected over the horizon")
        return out[:count].copy()
