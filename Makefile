# A thin front for the presets in CMakePresets.json. Each goal first installs the Debian packages that it lacks.

JOBS ?= $(shell nproc)
NEED := cmake/need-packages.sh g++ cmake ninja-build
# Each goal has a tree of its own, and the build compiles through ccache where it finds it, so that the trees share
# the library's objects: after `make demo`, `make test` and `make bench` compile only their own programs.
CACHE := command -v ccache >/dev/null || cmake/need-packages.sh ccache || echo "Going on without a compiler cache" >&2
TEST_PACKAGES := libgtest-dev libmpfr-dev pkgconf python3-numpy
BENCH_PACKAGES := libbenchmark-dev libfftw3-dev libvolk2-dev libsleef-dev libliquid-dev pkgconf
SOURCES = $(shell find . -path ./build -prune -o \( -name '*.h' -o -name '*.c' -o -name '*.cpp' \) -print)

build = cmake --preset $(1) && cmake --build --preset $(1) -j $(JOBS)
check = $(call build,$(1)) && ctest --preset $(1) -j $(JOBS) $(2)

.PHONY: all demo test test-quick test-sanitize test-clang bench bench-build format check-format clean

all:
	@$(NEED)
	@$(CACHE)
	$(call build,release)

demo: all
	build/release/examples/demo

test:
	@$(NEED) $(TEST_PACKAGES)
	@$(CACHE)
	$(call check,test)

# The same tests but those of large arrays, which take longer than all the rest and gigabytes of memory.
test-quick:
	@$(NEED) $(TEST_PACKAGES)
	@$(CACHE)
	$(call check,test,-LE large)

test-sanitize:
	@$(NEED) $(TEST_PACKAGES)
	@$(CACHE)
	$(call check,sanitize)

test-clang:
	@$(NEED) $(TEST_PACKAGES) clang-16
	@$(CACHE)
	$(call check,clang)

# The benchmarks take some minutes, and mean something only on an otherwise idle machine. Arguments for Google
# Benchmark go in BENCH_ARGS, for example BENCH_ARGS=--benchmark_filter=FFT.
BENCH_ARGS ?= --benchmark_min_time=0.1

bench: bench-build
	build/bench/bench/bench_veks $(BENCH_ARGS)

bench-build:
	@$(NEED) $(BENCH_PACKAGES)
	@$(CACHE)
	$(call build,bench)

format:
	@$(NEED) clang-format-16
	@clang-format-16 -i $(SOURCES)

check-format:
	@$(NEED) clang-format-16
	@clang-format-16 --dry-run --Werror $(SOURCES)

clean:
	rm -rf build
