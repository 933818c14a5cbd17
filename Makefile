# make demo   set up, build, start KALVENTO with a simulated instrument on COM 1
# make run    set up, build, start KALVENTO on the real port
# make test   set up, build, run the whole suite
# make package  set up, build, the Debian package kalvento_<version>_<arch>.deb in build/
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all deps build demo run test bench package clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@scripts/demo $(BUILD)/bin

run: build
	$(BUILD)/bin/kalvento

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

package: build
	cmake --build $(BUILD) --target package

bench: build
	@scripts/bench $(BUILD)

clean:
	rm -rf $(BUILD)
