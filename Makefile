# make demo   set up, build, start KALVENTO with a simulated instrument on COM 1
# make run    set up, build, start KALVENTO on the real port
# make test   set up, build, run the whole suite
# make package  set up, build, the Debian package kalvento_<version>_<arch>.deb in build/
# make test-asan  the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# make fuzz   every libFuzzer target for FUZZ_RUNS runs (clang)
# make windows  the Windows program folder as build-windows/KALVENTO-<version>-win64.zip
# make test-windows  the Windows build's tests under Wine, against the Linux simulator
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all deps build demo run test test-asan fuzz bench package windows test-windows clean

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

# A test that fails fails the run: a race is mended, not rerun.
CTEST_ARGS ?= --output-on-failure -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest $(CTEST_ARGS)

package: build
	cmake --build $(BUILD) --target package

# The sanitizer build: its own folder, every report ends the test that made it.
ASAN_BUILD ?= build-asan
SAN_FLAGS  := -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer -fno-sanitize-recover=all
SAN_ENV    := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1 \
              LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
              UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$(SAN_FLAGS)"

test-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SAN_ENV) QT_QPA_PLATFORM=offscreen ctest $(CTEST_ARGS)

# The fuzz build: clang, libFuzzer and the same sanitizers, only the fuzz targets.
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS  ?= 1000000
FUZZ_FLAGS := -fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-omit-frame-pointer -fno-sanitize-recover=all

$(FUZZ_BUILD)/CMakeCache.txt: | deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKALVENTO_FUZZ=ON -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)"

fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	scripts/fuzz $(FUZZ_BUILD) $(FUZZ_RUNS)

bench: build
	@scripts/bench $(BUILD)

# Windows: Qt's base modules cross-built once into a cache outside the tree, then
# the window and the tool with MinGW-w64. The tests run them under Wine; the
# simulator and the reference documents come from the Linux build.
WINDOWS_BUILD ?= build-windows

windows: deps
	scripts/build-windows $(WINDOWS_BUILD)

test-windows: build windows
	scripts/test-windows $(BUILD) $(WINDOWS_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD)
