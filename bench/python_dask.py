#!/usr/bin/python3
"""siminput.dask.fit_many on 1000 samples: in-process against a LocalCluster
of two single-threaded worker processes, in the same run.  Besides the wall
times it reports the CPU seconds each process spent, which say what the
cluster gains when each worker has a core to itself: on a machine shared
with other sessions (under the kernel's per-session group scheduling) the
wall-clock speed-up stays well below that.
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


def main(count=1000, boot=4):
    samples = [siminput.Stream(7, r).gamma(2.5, 0.8, size=100) for r in range(count)]
    options = dict(boot=boot, seed=1)
    wall, cpu = time.perf_counter(), time.process_time()
    serial = siminput.dask.fit_many(samples, **options)
    serial_wall, serial_cpu = time.perf_counter() - wall, time.process_time() - cpu

    from distributed import Client, LocalCluster

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                      silence_logs=40) as cluster, Client(cluster) as client:
        siminput.dask.fit_many(samples[:4], client=client, **options)  # workers import and load the library
        workers, scheduler = client.run(time.process_time), client.run_on_scheduler(time.process_time)
        wall, cpu = time.perf_counter(), time.process_time()
        spread = siminput.dask.fit_many(samples, client=client, **options)
        cluster_wall, client_cpu = time.perf_counter() - wall, time.process_time() - cpu
        worker_cpu = [t - workers[w] for w, t in client.run(time.process_time).items()]
        scheduler_cpu = client.run_on_scheduler(time.process_time) - scheduler
    same = all(a.best.params == b.best.params for a, b in zip(serial, spread))
    print(f"{count} samples of 100 values, all 20 fits each, boot={boot}; load average {os.getloadavg()[0]:.1f}")
    print(f"wall: in-process {serial_wall:.1f} s, 2-worker LocalCluster {cluster_wall:.1f} s, "
          f"speed-up {serial_wall / cluster_wall:.2f}x; results identical: {same}")
    print(f"CPU: in-process {serial_cpu:.1f} s; cluster workers {worker_cpu[0]:.1f} s and {worker_cpu[1]:.1f} s, "
          f"scheduler {scheduler_cpu:.1f} s, client {client_cpu:.1f} s")
    print(f"speed-up with a core per worker: {serial_cpu / max(worker_cpu):.2f}x")


if __name__ == "__main__":
    main(*map(int, sys.argv[1:3]))
