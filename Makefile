# Entry points: `make run` and `make test` do the whole set-up on a fresh Debian 12 machine.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
# Our own builds treat warnings as errors; a plain `cmake` configure does not.
WERROR ?= ON

.PHONY: all deps configure build run demo test test-asan test-tsan test-clang fuzz install package format clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIDRANA_WERROR=$(WERROR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/vidrana-desktop

# The test-origin program against the project's own loopback service.
demo: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target demo

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Our code instrumented with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer; the whole suite, GUI tests included.
test-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVIDRANA_SANITIZE=address -DVIDRANA_BUILD_BENCHMARKS=OFF \
	  -DVIDRANA_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# Our code instrumented with ThreadSanitizer; the GUI tests run in the ASan build.
test-tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVIDRANA_SANITIZE=thread -DVIDRANA_BUILD_BENCHMARKS=OFF \
	  -DVIDRANA_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/sanitizers/tsan.supp \
	  ctest --output-on-failure -j $(JOBS) -LE gui

# The whole suite built with clang, so that our code keeps building with a
# second compiler. No benchmarks, and no debug information (clang 16 writes
# absolute paths into it, which would make its packages differ by folder).
# Debian 12's newest clang: clang 14 lacks what libstdc++'s <source_location> needs.
CLANG_VERSION ?= 16
test-clang:
	bash scripts/install-deps.sh clang-$(CLANG_VERSION)
	cmake -S . -B build-clang -DCMAKE_C_COMPILER=clang-$(CLANG_VERSION) \
	  -DCMAKE_CXX_COMPILER=clang++-$(CLANG_VERSION) \
	  -DCMAKE_BUILD_TYPE=Release -DVIDRANA_BUILD_BENCHMARKS=OFF -DVIDRANA_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build build-clang -j $(JOBS)
	cd build-clang && ctest --output-on-failure -j $(JOBS)

# libFuzzer targets built with clang in build-fuzz/ (only the sources each one
# exercises), each run for FUZZ_SECONDS with one worker from fuzz/corpus/.
FUZZ_SECONDS ?= 60
fuzz:
	bash scripts/install-fuzz-deps.sh
	cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run_fuzzers.sh build-fuzz

install: build
	cmake --install $(BUILD_DIR)

# The Debian package vidrana-desktop_<version>_<arch>.deb, in the build directory.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
