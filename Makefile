# Quick start: `make demo` and `make test` work on a fresh Debian machine.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all build setup test demo clean

all: build

setup:
	@scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD)

test: setup
	$(MAKE) build
	ctest --test-dir $(BUILD) --output-on-failure -j2

demo: setup
	$(MAKE) build
	scripts/demo.sh $(BUILD)/morvane

clean:
	rm -rf $(BUILD)
