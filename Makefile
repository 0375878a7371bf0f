# The two commands a fresh machine needs: `make run` and `make test`.
# Each installs the Debian packages that are missing, configures, builds and
# runs.  `make bench` builds and runs the benchmarks.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)

DEBS       := cmake make g++ pkg-config libeigen3-dev liblbfgspp-dev libgtest-dev libcli11-dev nlohmann-json3-dev
BENCH_DEBS := libbenchmark-dev libboost-dev libgsl-dev

.PHONY: all deps build run test test-asan bench tsan clean

all: build

deps:
	@./scripts/ensure-debs $(DEBS)

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/siminput ]; then $(BUILD)/siminput fit; else $(BUILD)/example_host $(BUILD)/libsiminput.so; fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSIMINPUT_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: deps
	@./scripts/ensure-debs $(BENCH_DEBS)
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIMINPUT_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && [ "$$(basename $$b)" != engine_bench ] && "$$b" --benchmark_min_time=0.2; done; true
	/usr/bin/python3 bench/ratios.py $(BUILD)/bench/engine_bench --benchmark_min_time=0.3

tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIMINPUT_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -R concurrency

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
