"""Laws: the law file written and read back to the bit, shared with the
tool both ways, draws that are DrawDist's on the same stream, count laws
that draw counts, and the refusals of a law file that is wrong."""

import ctypes
import json
import math
import re
import subprocess

import numpy as np
import pytest
from scipy import stats

import siminput
from siminput import Law


@pytest.fixture(scope="module")
def service(service_times):
    from test_fit import read_values

    return read_values(service_times)


@pytest.fixture(scope="module")
def result(service):
    return siminput.fit(service, boot=20, seed=6)


def draw_dist(family_code, vector, count, seed, substream):
    """count variates by StreamNew(seed, substream) and DrawDist, straight
    through ctypes."""
    dll = ctypes.CDLL(siminput.library_path())
    I, D = ctypes.c_int32, ctypes.c_double
    stream = dll.StreamNew(ctypes.byref(I(seed)), ctypes.byref(I(substream)))
    assert stream > 0
    params, out = (D * 4)(*vector), (D * count)()
    assert dll.DrawDist(ctypes.byref(I(stream)), ctypes.byref(I(family_code)), params, ctypes.byref(I(count)), out) == count
    dll.StreamFree(ctypes.byref(I(stream)))
    return np.array(out[:])


def test_a_saved_law_reads_back_to_the_bit_and_draws_as_drawdist(result, tmp_path):
    """result.save writes the recommended row's law with how it was fitted
    and its bootstrap; Law.load gives it back equal to the bit (parameter
    sets included), and its draws on Stream(S, K) are StreamNew(S, K) and
    DrawDist's."""
    path = tmp_path / "law.json"
    result.save(path)
    row = result.recommendation.row
    law = Law.load(path)
    assert law == row.law and law.parameter_sets.shape == (row.replicates, len(row.params))
    assert law.parameter_sets.tobytes() == row.parameter_sets.tobytes()
    assert law.fit.fits == tuple(fit.label for fit in row.fits) and law.fit.method == row.method
    assert law.sample_size == 200 and law.seed == 6 and law.replicates == row.replicates
    drawn = law.rvs(1000, stream=siminput.Stream(17, 3))
    assert np.array_equal(drawn, draw_dist(law.family_code, law.vector(), 1000, 17, 3))
    # Any row, by position or as a Row; one heading elsewhere lists its fits.
    merged = next(row for row in result.ranked if len(row.fits) > 1)
    result.save(path, merged.index)
    assert Law.load(path) == merged.law and any("→" in label for label in Law.load(path).fit.fits)
    document = json.loads(path.read_text(encoding="utf-8"))
    assert list(document) == ["format", "version", "family", "family_code", "parameters", "fit", "sample_size",
                              "bootstrap"]


def test_the_tool_and_the_package_read_each_others_law_files(tool, service_times, result, tmp_path):
    """The tool's --save of the same report is the package's law; `siminput
    sample --law` draws from the package's file what Law.rvs draws."""
    theirs = tmp_path / "tool.json"
    subprocess.run([str(tool), "fit", str(service_times), "--boot", "20", "--seed", "6", "--save", str(theirs)],
                   check=True, capture_output=True)
    assert Law.load(theirs) == result.recommended
    ours = tmp_path / "ours.json"
    result.save(ours)
    assert json.loads(theirs.read_text(encoding="utf-8")) == json.loads(ours.read_text(encoding="utf-8"))
    out = subprocess.run([str(tool), "sample", "--law", str(ours), "-n", "50", "--seed", "7", "--substream", "2"],
                         check=True, capture_output=True, text=True).stdout
    drawn = np.array([float(value) for value in out.split()])
    assert np.array_equal(drawn, result.recommended.rvs(50, stream=siminput.Stream(7, 2)))


def test_a_law_without_a_fit_or_bootstrap_leaves_them_out(tmp_path):
    law = Law("gamma", [0.5, 2.0, 1.5])
    path = tmp_path / "plain.json"
    law.save(path)
    assert json.loads(path.read_text()) == {"format": "siminput law", "version": 1, "family": "gamma",
                                            "family_code": 4,
                                            "parameters": {"location": 0.5, "shape": 2.0, "scale": 1.5}}
    back = Law.load(path)
    assert back == law and back.fit is None and back.parameter_sets.shape == (0, 3)
    with pytest.raises(ValueError, match="must be finite to be saved"):
        Law("normal", {"mean": math.nan, "variance": 1.0}).save(path)


def test_count_laws_draw_counts(tmp_path):
    """A count law draws int32 counts, DrawDist's values on the same stream,
    and round-trips through its law file."""
    with siminput.Stream(5) as stream:
        x = stream.negative_binomial(3, 0.4, size=300)
    result = siminput.fit(x, discrete=True, boot=0)
    for row in result.ranked:
        drawn = row.law.rvs(500, siminput.Stream(2, 1))
        assert drawn.dtype == np.int32, row.label
        assert np.array_equal(drawn, draw_dist(row.family_code, row.law.vector(), 500, 2, 1)), row.label
        assert isinstance(row.law.rvs(stream=3), int)
    path = tmp_path / "counts.json"
    result.save(path)
    law = Law.load(path)
    assert law == result.recommended and law.discrete
    assert law.pmf(3) == pytest.approx(law.to_scipy().pmf(3), rel=1e-12)


def test_laws_from_names_and_lists_and_their_refusals():
    assert Law("johnson_su", [0.1, 1.2, 3.0, 2.0]).params == {"mu": 0.1, "sigma": 1.2, "shift": 3.0, "scale": 2.0}
    law = Law("smallest extreme value", {"location": 5.0, "scale": 1.5})
    assert law.cdf(5.0) == pytest.approx(stats.gumbel_l(5.0, 1.5).cdf(5.0), rel=1e-14)
    with pytest.raises(ValueError, match="unknown family 'cauchy'"):
        Law("cauchy", [0.0, 1.0])
    with pytest.raises(ValueError, match="the gamma law takes location, shape, scale"):
        Law("gamma", {"shape": 2.0, "scale": 1.0})
    with pytest.raises(ValueError, match="draws no gamma variates with location 0, shape -1"):
        Law("gamma", [0.0, -1.0, 1.0]).rvs(3, 1)


GOOD = {"format": "siminput law", "version": 1, "family": "gamma", "family_code": 4,
        "parameters": {"location": 0.0, "shape": 2.0, "scale": 1.0},
        "fit": {"method": "ML", "method_code": 1, "code": 12, "fits": ["gamma ML"], "location_given": False},
        "sample_size": 50, "bootstrap": {"replicates": 2, "seed": 1, "parameter_sets": [[0.1, 2.1, 0.9]]}}


def changed(path, value):
    """GOOD with the entry at `path` (keys) set to value, or removed (None)."""
    document = json.loads(json.dumps(GOOD))
    *outer, last = path
    target = document
    for key in outer:
        target = target[key]
    if value is None:
        del target[last]
    else:
        target[last] = value
    return document


LAW_FILE_REFUSALS = {
    "another format": (changed(["format"], "other"), 'its "format" is not "siminput law"'),
    "another version": (changed(["version"], 2), "version 2: this package reads version 1"),
    "no family": ({k: v for k, v in GOOD.items() if k not in ("family", "family_code")}, 'names no "family"'),
    "unknown family": (changed(["family"], "cauchy"), "unknown family 'cauchy'"),
    "name and code disagree": (changed(["family_code"], 9), '"family" is gamma but "family_code" 9 is lognormal'),
    "a parameter missing": (changed(["parameters", "scale"], None), "the parameter 'scale' of gamma is missing"),
    "a parameter not the family's": (changed(["parameters", "rate"], 1.0), "'rate' is not a parameter of gamma"),
    "a parameter not a number": (changed(["parameters", "shape"], "two"), "'shape' must be a finite number"),
    "parameters it cannot draw from": (changed(["parameters", "shape"], -2.0), "cannot draw from gamma"),
    "a method code unknown": (changed(["fit", "method_code"], 99), "unknown method code 99"),
    "method and code disagree": (changed(["fit", "method"], "CvM"), '"method" "CvM" is not method code 1'),
    "more parameter sets than replicates": (changed(["bootstrap", "parameter_sets"], [[0.1, 2.1, 0.9]] * 3),
                                            "3 parameter sets from 2 replicates"),
    "a parameter set too short": (changed(["bootstrap", "parameter_sets"], [[0.1, 2.1]]),
                                  "parameter set 1 must be a list of 3 numbers"),
}


@pytest.mark.parametrize("document, message", LAW_FILE_REFUSALS.values(), ids=LAW_FILE_REFUSALS.keys())
def test_a_wrong_law_file_is_refused_naming_the_file(tmp_path, document, message):
    path = tmp_path / "law.json"
    path.write_text(json.dumps(document))
    with pytest.raises(ValueError, match=re.escape(f"law file '{path}': ") + ".*" + re.escape(message)):
        Law.load(path)


def test_a_law_file_that_is_not_json_is_refused(tmp_path):
    path = tmp_path / "law.json"
    path.write_text('{"format": "siminput law", NaN}')
    with pytest.raises(ValueError, match="not JSON"):
        Law.load(path)
    path.write_text(json.dumps(GOOD))
    assert Law.load(path).parameter_sets.tolist() == [[0.1, 2.1, 0.9]]
