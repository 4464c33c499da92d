# Thin wrapper over CMake. `make test` is what CI runs.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_SECONDS ?= 60
# The database tests run against SQLite and against a throwaway PostgreSQL server.
WITH_PG = scripts/with-postgres.sh

.PHONY: deps configure build programs build-asan test unit-test asan-test tidy fuzz format bench \
        clean run e2e

deps:
	scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the programs of an installation (the CGI programs and qvoctl): no tests, no benchmarks.
programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target programs

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQVO_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

unit-test: build
	cd $(BUILD) && ../$(WITH_PG) ctest --output-on-failure -j $(JOBS)

# Any sanitizer report aborts the test binary, so it fails the run.
asan-test: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ../$(WITH_PG) ctest --output-on-failure -j $(JOBS)

fuzz: deps
	scripts/run-fuzzers.sh $(FUZZ_SECONDS)

test: unit-test asan-test tidy fuzz e2e

# Browser tests: headless chromium against installations served by qvoctl serve.
e2e: build
	scripts/run-e2e.sh $(BUILD)

tidy: build
	scripts/check-style.sh $(BUILD)

format:
	git ls-files '*.h' '*.cc' | xargs clang-format -i

# The demo installation ./instance served on 127.0.0.1:8080 (created on first use).
run: programs
	scripts/run-demo.sh $(BUILD)

bench: build
	$(WITH_PG) scripts/run-benchmarks.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
