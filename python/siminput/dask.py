"""Fitting many samples and running replications on a Dask cluster.

Both functions take a dask.distributed Client (a LocalCluster's or one
connected to an existing scheduler, Client("tcp://host:8786")); without one
they run in this process.  The answers do not depend on the number of
workers or on the order the tasks run in: a fit depends only on its sample
and options, and replication r always draws from Stream(seed, substream=r).
"""

import warnings

from .fitting import fit
from .stream import Stream, _int32


def _fit(options, sample):
    return fit(sample, **options)


def _replicate(model, seed, r):
    with Stream(seed, substream=r) as stream:
        return model(stream, r)


def _run(function, items, client):
    """function(item) for every item, in order; one task per item."""
    if client is None:
        return [function(item) for item in items]
    return client.gather(client.map(function, items, pure=False))


def fit_many(samples, client=None, **fit_options):
    """siminput.fit of every sample, one task per sample.

    samples: a list (or other iterable) of samples, a dict of name -> sample,
    or a dask.bag of samples.  fit_options: those of siminput.fit; threads
    defaults to 1 here, since the tasks already keep the cores busy.
    Returns the results in input order: a list, or a dict with the same keys
    for a dict.
    """
    options = {"threads": 1, **fit_options}
    task = _Bound(_fit, options)
    if _is_bag(samples):
        bag = samples.map(task)
        if client is not None:
            return client.compute(bag).result()
        with warnings.catch_warnings():  # dask warns when a client exists elsewhere
            warnings.simplefilter("ignore", UserWarning)
            return bag.compute(scheduler="sync")
    if isinstance(samples, dict):
        names = list(samples)
        results = _run(task, [samples[name] for name in names], client)
        return dict(zip(names, results))
    return _run(task, list(samples), client)


def replicate(model, replications, seed, client=None):
    """[model(stream, r) for r = 0 ... replications - 1], replication r on
    Stream(seed, substream=r), one task per replication.

    model must be picklable for a cluster (a module-level function, or one
    defined in the notebook or script that calls replicate) and should use
    only the stream it is given for its random numbers; its results come
    back in replication order.
    """
    replications = _int32(replications, "replications")
    if replications < 0:
        raise ValueError(f"replications must not be negative: {replications}")
    seed = _int32(seed, "seed")
    task = _Bound(_replicate, model, seed)
    return _run(task, list(range(replications)), client)


class _Bound:
    """function(*arguments, item): picklable, unlike a closure."""

    def __init__(self, function, *arguments):
        self.function, self.arguments = function, arguments

    def __call__(self, item):
        return self.function(*self.arguments, item)


def _is_bag(samples):
    try:
        from dask.bag import Bag
    except ImportError:
        return False
    return isinstance(samples, Bag)
