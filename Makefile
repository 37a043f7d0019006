# Quick start: `make demo` and `make test` work on a fresh Debian machine.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all build setup test test-fast test-sanitize fuzz fuzz-smoke demo clean check-layers

FUZZ_SECONDS ?= 180
FUZZ_SMOKE_SECONDS ?= 15

all: build

setup:
	@scripts/setup.sh

build:
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD)

# Every test, once in the normal build and once under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer.
test: setup
	$(MAKE) check-layers
	$(MAKE) test-fast
	$(MAKE) test-sanitize
	$(MAKE) fuzz-smoke

# Includes run downward only, and no system call is made outside src/platform.
check-layers:
	scripts/check_layers.sh

test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-sanitize:
	$(MAKE) build BUILD=$(SANITIZE_BUILD) \
	  CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON"
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS)

# Every fuzz target for FUZZ_SECONDS each; the smoke run is part of `make test`.
fuzz: setup
	scripts/fuzz.sh $(FUZZ_SECONDS)

# The smoke run looks for crashes in the targets that read untrusted input.
# The differential targets (the XML reader against the classic library) hunt
# for differences in how odd markup is read: that search belongs to `make
# fuzz`, where what they find is looked at; the test suite replays their
# corpora and regressions.
FUZZ_SMOKE_TARGETS ?= list extract create_map create_dump xml_read image_decode view

fuzz-smoke:
	FUZZ_TARGETS="$(FUZZ_SMOKE_TARGETS)" scripts/fuzz.sh $(FUZZ_SMOKE_SECONDS)

demo: setup
	$(MAKE) build
	scripts/demo.sh $(BUILD)/morvane

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-fuzz $(PACKAGE_BUILD) $(WINDOWS_BUILDS) \
	  $(WINEPREFIX_BUILD) $(WINEPREFIX_BUILD).lock $(WINDOWS_PACKAGE_BUILDS)

# A Debian package (morvane_<version>_<arch>.deb in $(PACKAGE_BUILD)/) of a
# Release build made in its own folder: the binary, its manual page, the
# README, docs/, the example archive examples/demo.sds and the licence.
# Install it with `dpkg -i`.
PACKAGE_BUILD ?= build-package
.PHONY: package
package: setup
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_TESTS=OFF
	cmake --build $(PACKAGE_BUILD)
	cd $(PACKAGE_BUILD) && cpack -G DEB

# Times c, e, l -l, e -s and c -s on a generated workload next to the zlib
# reference in bench/ (BENCH_MEGABYTES, default 256; BENCH_RUNS, default 3),
# then the memory and time of a long name, many resources and many u names
# (scripts/bench_sizes.sh). Release build and data in build-bench/; not part
# of `make test`.
.PHONY: bench
bench:
	@scripts/setup.sh time
	scripts/bench.sh
	scripts/bench_sizes.sh

# Windows: morvane.exe cross-built with mingw-w64 for 64-bit (win64) and
# 32-bit (win32) Windows, in build-win64/ and build-win32/. test-windows
# installs what is missing (scripts/setup-windows.sh), builds both and runs
# the whole suite of each under Wine, in one Wine prefix of the build tree.
WINDOWS_TARGETS := win64 win32
WINDOWS_BUILDS := $(WINDOWS_TARGETS:%=build-%)
WINDOWS_PACKAGE_BUILDS := $(WINDOWS_TARGETS:%=build-package-%)
WINEPREFIX_BUILD ?= build-wine
triplet_win64 := x86_64-w64-mingw32
triplet_win32 := i686-w64-mingw32

.PHONY: setup-windows build-windows test-windows package-windows
setup-windows:
	@scripts/setup-windows.sh

build-windows: $(WINDOWS_TARGETS:%=build-windows-%)

build-windows-%: setup-windows
	@[ -f build-$*/build.ninja ] || cmake -S . -B build-$* -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$(triplet_$*).cmake \
	  -DMORVANE_WINEPREFIX=$(CURDIR)/$(WINEPREFIX_BUILD)
	cmake --build build-$*

# On a loaded machine Wine now and then fails to start a test program
# ("ShellExecuteEx failed") or crashes one as it exits after its test has
# passed or skipped; a test that fails is run once more, so that only a
# fault that shows twice fails the suite.
WINE_RETRY ?= --repeat until-pass:2

test-windows: build-windows
	@echo "== setting up the Wine prefix $(WINEPREFIX_BUILD)"
	@scripts/wine-run $(CURDIR)/$(WINEPREFIX_BUILD)
	@scripts/wine-server start $(CURDIR)/$(WINEPREFIX_BUILD)
	@status=0; for target in $(WINDOWS_TARGETS); do \
	  echo "== the suite of $$target under Wine"; \
	  ctest --test-dir build-$$target --output-on-failure -j$(JOBS) $(WINE_RETRY) || { status=1; break; }; \
	done; scripts/wine-server stop $(CURDIR)/$(WINEPREFIX_BUILD); exit $$status

# morvane-<version>-win64.zip and -win32.zip in build-package-win64/ and
# build-package-win32/: a Release morvane.exe, the README, LICENSE.txt, the licence texts,
# the manual page as plain text, docs\ and examples\demo.sds.
package-windows: $(WINDOWS_TARGETS:%=package-windows-%)

package-windows-%: setup-windows
	cmake -S . -B build-package-$* -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_TESTS=OFF \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$(triplet_$*).cmake
	cmake --build build-package-$*
	cd build-package-$* && cpack -G ZIP
	scripts/check-windows-package.sh build-package-$*/morvane-*-$*.zip
