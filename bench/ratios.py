#!/usr/bin/env python3
"""Runs the engine benchmark once and prints each generator's time as a ratio
of its reference's, measured in the same run, with the targets.

    bench/ratios.py build/bench/engine_bench [extra benchmark options]
"""
import json
import subprocess
import sys

PAIRS = [
    ("RanMT_export", "RanMT_boost_reference", 1.1),
    ("ExpoMT_export", "Expo_gsl", 0.5),
    ("NormMT_export", "Norm_gsl", 0.5),
    ("GammMT_export", "Gamm_gsl", 1.25),
    ("BetaMT_export", "Beta_gsl", 1.25),
    # Per value: both make a batch of values per iteration.
    ("RanMTFill_stream", "RanMT_boost_batch", 0.7),
]
BATCH = 4096  # values per iteration of the fill benchmarks


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    command = [sys.argv[1], "--benchmark_format=json", "--benchmark_repetitions=5",
               "--benchmark_report_aggregates_only=true"] + sys.argv[2:]
    report = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)
    median = {b["run_name"]: b["cpu_time"] for b in report["benchmarks"] if b.get("aggregate_name") == "median"}
    print(f"{'ours':18} {'reference':24} {'ns ours':>8} {'ns ref':>8} {'ratio':>6} {'target':>6}")
    for ours, reference, target in PAIRS:
        if ours not in median or reference not in median:
            continue
        ratio = median[ours] / median[reference]
        verdict = "" if ratio <= target else "  above target"
        print(f"{ours:18} {reference:24} {median[ours]:8.2f} {median[reference]:8.2f} {ratio:6.2f} {target:6.2f}{verdict}")
    if "ExpoMTFill_stream" in median and "ExpoLog_floor" in median:
        print(f"ExpoMTFill: {median['ExpoMTFill_stream'] / BATCH:.2f} ns a value, of which the logarithm alone "
              f"{median['ExpoLog_floor'] / BATCH:.2f} ns")
    if "GammMTFill_stream" in median and "GammaAttempt_floor" in median:
        print(f"GammMTFill(2.5): {median['GammMTFill_stream'] / BATCH:.2f} ns a value, of which 1.32 attempts' "
              f"uniforms, logs and exp alone {1.32 * median['GammaAttempt_floor']:.2f} ns")
    if "StreamJump_one" in median:
        print(f"StreamJump by one substream: {median['StreamJump_one']:.2f} ms")
    if "GammaAttempt_floor" in median and "Gamm_gsl" in median:
        floor = 1.32 * median["GammaAttempt_floor"]
        print(f"gamma floor: 1.32 attempts x {median['GammaAttempt_floor']:.2f} ns (uniforms, logs, exp) = "
              f"{floor:.2f} ns, {floor / median['Gamm_gsl']:.2f} of GSL's gamma")


if __name__ == "__main__":
    main()
