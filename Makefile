# Thin wrapper over CMake presets. Only `make run` and `make test` (and CI) install what is
# missing; the other targets use what is there.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test test-release test-sanitize bench goldens format format-check install package package-check clean

all: build

deps:
	@scripts/install-deps

build:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# Recursive so that the packages are in place before anything is configured, even under -j.
run: deps
	@$(MAKE) --no-print-directory build
	./build/gudgeon

test: deps
	@$(MAKE) --no-print-directory test-release
	@$(MAKE) --no-print-directory test-sanitize

test-release: build
	ctest --preset release -j $(JOBS)

test-sanitize:
	cmake --preset asan-ubsan >/dev/null
	cmake --build --preset asan-ubsan -j $(JOBS)
	ctest --preset asan-ubsan -j $(JOBS)

bench:
	cmake --preset release -DGUDGEON_BENCH=ON >/dev/null
	cmake --build --preset release -j $(JOBS)
	bench/run build
	build/bench/report_write build/bench
	build/bench/sin_cos_proof
	build/bench/sin_cos_bench
	bench/window-figures build

# The headless run against its floors and peers, and the formatter's long run; the peers
# are installed for this alone, never for the tests.
.PHONY: bench-headless
bench: bench-headless
bench-headless: deps
	@scripts/install-deps --bench
	cmake --preset release -DGUDGEON_BENCH=ON >/dev/null
	cmake --build --preset release -j $(JOBS)
	bench/headless build

# The web edition's figures in headless Chromium (the release and web builds first).
.PHONY: bench-web
bench-web:
	@scripts/install-deps --web
	bench/web/run

goldens: build
	GUDGEON_UPDATE_GOLDENS=1 ctest --preset release -R Golden

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

install: build
	cmake --install build

# The Debian packages gudgeon and gudgeon-window in build-package/, from a release build
# of their own configured for /usr (the paths that the program's messages name are that
# build's), their dependencies worked out by dpkg-shlibdeps.
package:
	cmake --preset package >/dev/null
	cmake --build --preset package -j $(JOBS)
	cd build-package && cpack -G DEB

# The packages built, then checked with lintian (installed for this alone) and by what
# tests/cmake/packages.sh asks of their fields, files and messages.
package-check:
	@scripts/install-deps --package
	@$(MAKE) --no-print-directory package
	bash tests/cmake/packages.sh build-package

clean:
	rm -rf build build-asan build-debug build-package
