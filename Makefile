# Set-up and everyday commands. Each target installs what is missing first, so a fresh
# Debian 12 machine needs nothing but these.
BUILD_DIR ?= build
FUZZ_DIR ?= build-fuzz
SAN_DIR ?= build-san
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The compiler cache keys on paths relative to the source root, so a clone in another folder
# (CI's, a second work tree) reuses what this one compiled.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# The precompiled headers are cacheable only when the cache may trust their macros and times.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: deps configure build fuzz-configure fuzz-build run test bench sanitize clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) -DZCFG7_FUZZ_DIR=$(abspath $(FUZZ_DIR)) \
	  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The fuzz targets: the model again, with clang, libFuzzer and the sanitizers. Its sources are
# compiled in batches without a precompiled header: clang names the header's absolute path in
# an argument the compiler cache cannot make relative, so another clone would miss the cache.
# Unoptimised, since each target runs for a fixed time and optimising under the sanitizers
# doubled the cost of compiling the model a second time; without assertions, as the program.
fuzz-configure: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DZCFG7_FUZZ=ON -DZCFG7_PCH=OFF -DCMAKE_BUILD_TYPE= '-DCMAKE_CXX_FLAGS=-O0 -DNDEBUG' \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null

fuzz-build: fuzz-configure
	@cmake --build $(FUZZ_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/zcfg7 $(ARGS)

# The fuzz targets are built by the first test, at low priority beside the others: many tests
# spend their time waiting on links and timers, and the build fills that time. CTest gets two
# slots per processor: a test that works the processors takes two, one that mostly waits one.
test: build fuzz-configure
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $$((2 * $(JOBS)))

bench: build
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benches
	@for b in $(BUILD_DIR)/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b" || exit 1; fi; done

# Every test executable and the programs they start, in a build of their own with
# AddressSanitizer and UBSan, where a reference that outlives its object or undefined
# behaviour ends the test that did it. Not part of `make test`: the second build of the model
# and the window does not fit beside it on two processors; run it before each stop. Leaks are
# not reported: the libraries below the window keep memory to the end by design. The fuzz
# targets are left to `make test`, whose instrumented build runs them already.
SAN_FLAGS := -O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
SAN_ENV := QT_QPA_PLATFORM=offscreen ZCFG7_SANITIZED=1 \
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sanitize: deps
	@cmake -S . -B $(SAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE= '-DCMAKE_CXX_FLAGS=$(SAN_FLAGS)' '-DCMAKE_C_FLAGS=$(SAN_FLAGS)' \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined -DZCFG7_BENCH=OFF -DZCFG7_SANITIZED=ON \
	  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
	@cmake --build $(SAN_DIR) -j $(JOBS)
	cd $(SAN_DIR) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) $(SAN_DIR)
