"""Dask: a LocalCluster of two worker processes gives the serial answers
bit for bit, for fits of many samples and for replications of a model."""

import json

import numpy as np
import pytest

import siminput
import siminput.dask

distributed = pytest.importorskip("distributed")


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None, silence_logs=40
    ) as cluster, distributed.Client(cluster) as client:
        yield client


def fingerprint(result):
    """Everything a fit result holds: its document (floats written to the
    bit) and every row's bootstrap parameter sets by their bytes."""
    return json.dumps(result.as_dict()), tuple(row.parameter_sets.tobytes() for row in result)


def mm1_mean_wait(stream, r):
    """Mean waiting time of 300 customers of a single-server queue (Lindley's
    recursion), arrivals of mean 1, services of mean 0.8."""
    arrivals = stream.exponential(1.0, size=300)
    services = stream.exponential(0.8, size=300)
    wait, total = 0.0, 0.0
    for k in range(1, 300):
        wait = max(0.0, wait + services[k - 1] - arrivals[k])
        total += wait
    return r, total / 300


SAMPLES = [siminput.Stream(11, r).gamma(2.0, 1.5, size=20 + r % 25) for r in range(200)]
OPTIONS = dict(families=["gamma", "Weibull", "normal"], methods="ML", boot=4, seed=5)


def test_fit_many_on_two_workers_equals_serial(client):
    serial = siminput.dask.fit_many(SAMPLES, **OPTIONS)
    spread = siminput.dask.fit_many(SAMPLES, client=client, **OPTIONS)
    assert len(spread) == len(SAMPLES)
    assert [fingerprint(r) for r in spread] == [fingerprint(r) for r in serial]
    assert fingerprint(serial[17]) == fingerprint(siminput.fit(SAMPLES[17], threads=1, **OPTIONS))


def test_fit_many_of_counts_and_of_fits_at_their_limits(client):
    """Count fits, and ML fits of normal samples that head to the normal law
    (their judgement and the law's measures), on the workers as serially."""
    counts = [siminput.Stream(3, r).poisson(2.0 + r % 5, size=40) for r in range(20)]
    serial = siminput.dask.fit_many(counts, discrete=True, boot=19)
    assert [fingerprint(r) for r in siminput.dask.fit_many(counts, client=client, discrete=True, boot=19)] == [
        fingerprint(r) for r in serial
    ]
    normal = [siminput.Stream(4, r).normal(10.0, 2.0, size=200) for r in range(10)]
    options = dict(families=["gamma", "lognormal"], methods="ML", boot=4, seed=5)
    spread = siminput.dask.fit_many(normal, client=client, **options)
    assert [fingerprint(r) for r in spread] == [fingerprint(r) for r in siminput.dask.fit_many(normal, **options)]
    assert any(fit.heads_elsewhere for r in spread for row in r for fit in row.fits)


def test_fit_many_keeps_names_and_bags(client):
    import dask.bag

    named = {f"machine {k}": SAMPLES[k] for k in (5, 3, 9)}
    results = siminput.dask.fit_many(named, client=client, **OPTIONS)
    assert list(results) == list(named)
    assert fingerprint(results["machine 3"]) == fingerprint(siminput.fit(SAMPLES[3], **OPTIONS))
    bag = dask.bag.from_sequence(SAMPLES[:10], npartitions=3)
    from_bag = siminput.dask.fit_many(bag, client=client, **OPTIONS)
    serial_bag = siminput.dask.fit_many(bag, **OPTIONS)
    expected = [fingerprint(siminput.fit(s, **OPTIONS)) for s in SAMPLES[:10]]
    assert [fingerprint(r) for r in from_bag] == expected
    assert [fingerprint(r) for r in serial_bag] == expected


def test_replicate_on_two_workers_equals_serial(client):
    serial = siminput.dask.replicate(mm1_mean_wait, 100, seed=42)
    spread = siminput.dask.replicate(mm1_mean_wait, 100, seed=42, client=client)
    assert [r for r, _ in spread] == list(range(100))
    assert [float.hex(w) for _, w in spread] == [float.hex(w) for _, w in serial]
    with siminput.Stream(42, substream=57) as stream:
        assert mm1_mean_wait(stream, 57) == serial[57]
    assert len({w for _, w in serial}) == 100
    assert 1.0 < np.mean([w for _, w in serial]) < 5.0  # M/M/1 at load 0.8: mean wait 3.2


def test_fit_many_errors_come_back_as_they_would_serially(client):
    with pytest.raises(ValueError, match="at least 5"):
        siminput.dask.fit_many([SAMPLES[0], [1.0, 2.0]], client=client, **OPTIONS)
    with pytest.raises(ValueError, match="replications must not be negative"):
        siminput.dask.replicate(mm1_mean_wait, -1, seed=1)
