# Thin wrapper over CMake presets; every target installs what is missing first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test test-release test-sanitize bench goldens format format-check install clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

run: build
	./build/gudgeon

test: test-release test-sanitize

test-release: build
	ctest --preset release -j $(JOBS)

test-sanitize: deps
	cmake --preset asan-ubsan >/dev/null
	cmake --build --preset asan-ubsan -j $(JOBS)
	ctest --preset asan-ubsan -j $(JOBS)

bench: deps
	cmake --preset release -DGUDGEON_BENCH=ON >/dev/null
	cmake --build --preset release -j $(JOBS)
	bench/run build

# The headless run against its floors and peers, and the formatter's long run; the peers
# are installed for this alone, never for the tests.
.PHONY: bench-headless
bench: bench-headless
bench-headless: deps
	@scripts/install-deps --bench
	cmake --preset release -DGUDGEON_BENCH=ON >/dev/null
	cmake --build --preset release -j $(JOBS)
	bench/headless build

goldens: build
	GUDGEON_UPDATE_GOLDENS=1 ctest --preset release -R Golden

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

install: build
	cmake --install build

clean:
	rm -rf build build-asan build-debug
