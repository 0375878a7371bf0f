# The two commands a fresh machine needs: `make run` and `make test`.
# Each installs the Debian packages that are missing, configures, builds and
# runs: `make run` only the library and the tool, `make test` everything.
# `make install` installs the library, its header, the tool, a pkg-config
# file and a CMake package under PREFIX (DESTDIR honoured).  `make bench`
# builds and runs the benchmarks.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME  ?= 60
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

DEBS       := cmake make g++ pkg-config libeigen3-dev liblbfgspp-dev libgtest-dev libcli11-dev nlohmann-json3-dev \
              python3-numpy python3-scipy python3-pytest python3-distributed python3-matplotlib python3-pandas
BENCH_DEBS := libbenchmark-dev libboost-dev libgsl-dev python3-numpy python3-scipy

.PHONY: all deps build build-tool run install test test-asan bench tsan fuzz valgrind clean

all: build

deps:
	@./scripts/ensure-debs $(DEBS)

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The library and the tool only: what `make run` runs and `make install` installs.
TOOL_TARGETS := siminput siminput_tool

build-tool: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(TOOL_TARGETS)

run: build-tool
	$(BUILD)/siminput fit --boot 199 --plot $(BUILD)/fit.svg

install: deps $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS) --target $(TOOL_TARGETS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --strip

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# with line tables only for debug information (-g1: stack traces keep their
# files and lines, the objects compile and link faster).
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSIMINPUT_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: deps
	@./scripts/ensure-debs $(BENCH_DEBS)
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIMINPUT_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench/*; do [ -f "$$b" ] && [ -x "$$b" ] && [ "$$(basename $$b)" != engine_bench ] && "$$b" --benchmark_min_time=0.2; done; true
	/usr/bin/python3 bench/ratios.py $(BUILD)/bench/engine_bench --benchmark_min_time=0.3
	/usr/bin/python3 bench/fills_numpy.py $(BUILD)/libsiminput.so
	/usr/bin/python3 bench/python_report.py $(BUILD)/libsiminput.so

tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIMINPUT_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -R Concurrency

# Each export family's libFuzzer target for FUZZ_TIME seconds, keeping its
# corpus in $(FUZZ_BUILD)/corpus/<family> between runs.
FUZZ_FAMILIES := engine discrete distribution goodness loglik estimators fits_basic fits_beta_jb fits_ln_ju operations report

fuzz: deps
	@./scripts/ensure-debs clang libclang-rt-14-dev
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DSIMINPUT_FUZZ=ON -DSIMINPUT_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_FAMILIES))
	@set -e; for family in $(FUZZ_FAMILIES); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$family $(FUZZ_BUILD)/artifacts/$$family; \
	  echo "== fuzz_$$family for $(FUZZ_TIME) s"; \
	  $(FUZZ_BUILD)/fuzz/fuzz_$$family $(FUZZ_BUILD)/corpus/$$family -max_total_time=$(FUZZ_TIME) \
	    -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$family/; \
	done

# The plain build's test executables under Valgrind's memcheck, each run
# once: a definite or indirect leak, or any memory error, fails it.
# VALGRIND_TESTS narrows the run to a glob of executables in $(BUILD)/tests.
VALGRIND_OPTIONS := --suppressions=tests/valgrind.supp --leak-check=full --errors-for-leak-kinds=definite,indirect --error-exitcode=1 --quiet
VALGRIND_TESTS   ?= *

valgrind: build
	@./scripts/ensure-debs valgrind
	@set -e; for test in $(BUILD)/tests/$(VALGRIND_TESTS); do \
	  [ -f "$$test" ] && [ -x "$$test" ] || continue; \
	  echo "== $$test"; \
	  case "$$test" in \
	    */host_*) valgrind $(VALGRIND_OPTIONS) "$$test" $(BUILD)/libsiminput.so ;; \
	    *) valgrind $(VALGRIND_OPTIONS) "$$test" --gtest_brief=1 ;; \
	  esac; \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
