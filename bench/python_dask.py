#!/usr/bin/python3
"""siminput.dask.fit_many on 1000 samples: in-process against a LocalCluster
of two single-threaded worker processes, in the same run.
    PYTHONPATH=python /usr/bin/python3 bench/python_dask.py [samples] [boot]
"""

import os
import sys
import time
from pathlib import Path

PYTHON = str(Path(__file__).resolve().parent.parent / "python")
sys.path.insert(0, PYTHON)
os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [PYTHON, os.environ.get("PYTHONPATH")]))

import siminput  # noqa: E402
import siminput.dask  # noqa: E402


def main(count=1000, boot=19):
    samples = [siminput.Stream(7, r).gamma(2.5, 0.8, size=100) for r in range(count)]
    options = dict(boot=boot, seed=1)
    start = time.perf_counter()
    serial = siminput.dask.fit_many(samples, **options)
    serial_time = time.perf_counter() - start

    from distributed import Client, LocalCluster

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                      silence_logs=40) as cluster, Client(cluster) as client:
        siminput.dask.fit_many(samples[:4], client=client, **options)  # workers import and load the library
        start = time.perf_counter()
        spread = siminput.dask.fit_many(samples, client=client, **options)
        cluster_time = time.perf_counter() - start
    same = all(a.best.params == b.best.params for a, b in zip(serial, spread))
    print(f"{count} samples of 100 values, all 20 fits each, boot={boot}")
    print(f"in-process {serial_time:.1f} s, 2-worker LocalCluster {cluster_time:.1f} s, "
          f"speed-up {serial_time / cluster_time:.2f}x; results identical: {same}")


if __name__ == "__main__":
    main(*map(int, sys.argv[1:3]))
