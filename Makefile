# The two commands of the README: `make run` and `make test`. Both install what is missing.

BUILD ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
CATALOGUE = $(BUILD)/bin/informatica.mdb

.PHONY: all deps build run test test-asan format-check bench torture fuzz package install clean

all: build

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@[ -e "$(CATALOGUE)" ] || $(BUILD)/bin/pelidor-db sample "$(CATALOGUE)"
	$(BUILD)/bin/pelidor

test: build format-check
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)
	$(MAKE) test-asan

# The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DPELIDOR_SANITIZE=ON -DPELIDOR_BENCH=OFF
	cmake --build $(BUILD_ASAN) -j$(JOBS)
	cd $(BUILD_ASAN) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS)

# The code follows .clang-format; a difference fails the tests.
format-check: deps
	find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror

# A Debian package of the program (build/pelidor_VERSION_ARCH.deb), and an installation.
package: build
	cd $(BUILD) && cpack -G DEB

install: build
	cmake --install $(BUILD)

bench: build
	scripts/run-benchmarks $(BUILD)

# The long rounds of the proof under faults: 1000 kills during saves, 500 power cuts, 90 server
# outages under saves, the tools under failing writes.
torture: build
	$(BUILD)/bin/pelidor-torture crash 1000
	$(BUILD)/bin/pelidor-torture power 500
	$(BUILD)/bin/pelidor-torture outage 90
	scripts/io-fault-rounds $(BUILD) 60

# Each fuzz target for a minute under libFuzzer, from its corpus; what fails is kept and counted.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DPELIDOR_FUZZ=ON -DPELIDOR_BENCH=OFF -DPELIDOR_WERROR=OFF
	cmake --build $(BUILD_FUZZ) -j$(JOBS) --target fuzz_catalogue fuzz_settings fuzz_picture \
	  fuzz_filter fuzz_csv fuzz_jet fuzz_archive pelidor-jet-reader
	scripts/run-fuzzers $(BUILD_FUZZ) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
