# The three commands of a fresh machine: `make run`, `make web` and `make test`. Everything else
# (packages from Debian) is installed by `make setup`.
BUILD      ?= build
BUILD_SAN  ?= build-sanitize
BUILD_FUZZ ?= build-fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Where `make install` puts Kestrova (DESTDIR, when set, is put in front of every path).
PREFIX     ?= /usr/local
# Quiet builds: no lines for targets built or up to date, no sub-make's directories (V=1 shows
# every step).
V          ?= 0
SHELL      := /bin/bash
.SHELLFLAGS := -o pipefail -c
ifeq ($(V),0)
QUIET_ARGS := -DCMAKE_RULE_MESSAGES=OFF
QUIET_OUTPUT := | { grep -v '^\[ *[0-9]*%\] Built target' || true; }
MAKEFLAGS  += --no-print-directory
else
QUIET_ARGS := -DCMAKE_RULE_MESSAGES=ON
QUIET_OUTPUT :=
endif
# Said once, before a tree's first build.
FIRST_BUILD = @test -f $(1)/CMakeCache.txt || echo "Building Kestrova in $(1)/; the first build takes about a minute."

.PHONY: all setup setup-run setup-web setup-deb web build-programs install deb bench-load build build-sanitize demo run test test-plain test-sanitize test-fuzz bench format clean

all: build

# What running needs (compiler, CMake) for `make run`; everything the tests need as well for
# `make test`.
setup:
	@bash tools/setup.sh test

setup-run:
	@bash tools/setup.sh run

setup-web:
	@bash tools/setup.sh web

setup-deb:
	@bash tools/setup.sh deb

# The two programs only, for running them.
build-programs: setup-run
	$(call FIRST_BUILD,$(BUILD))
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) $(QUIET_ARGS) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target kestrova kestrova-mkdb $(QUIET_OUTPUT)

# The programs, man pages, manual and service units under PREFIX (and DESTDIR), from the build
# `make run` or `make build` made (built first as its owner where something is missing).
install:
	@DESTDIR=$(DESTDIR) JOBS=$(JOBS) bash tools/install.sh $(BUILD) $(PREFIX) $(CMAKE_ARGS)

# The Debian package kestrova_VERSION_ARCH.deb, built from a copy of the sources in
# $(BUILD)/deb/ (dpkg-buildpackage writes next to the source tree).
deb: setup-deb
	bash tools/make_deb.sh $(BUILD)/deb

build: setup
	$(call FIRST_BUILD,$(BUILD))
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) $(QUIET_ARGS) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) $(QUIET_OUTPUT)

build-sanitize: setup
	$(call FIRST_BUILD,$(BUILD_SAN))
	@cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DKESTROVA_SANITIZE=ON -DKESTROVA_BENCHMARKS=OFF $(QUIET_ARGS) >/dev/null
	@cmake --build $(BUILD_SAN) -j $(JOBS) $(QUIET_OUTPUT)

# The three sample databases, made by the database builder (the same files on every machine).
demo: build-programs
	@mkdir -p $(BUILD)/demo
	@$(BUILD)/kestrova-mkdb sample --name PORTLAND --homes 200 --out $(BUILD)/demo --force >/dev/null
	@$(BUILD)/kestrova-mkdb sample --name METRO --homes 2000 --out $(BUILD)/demo --force >/dev/null
	@$(BUILD)/kestrova-mkdb sample --name OREGON --homes 20000 --out $(BUILD)/demo --force >/dev/null

run: demo
	@cd $(BUILD)/demo && ../kestrova

# The sample databases on a web page, at http://127.0.0.1:8080/ (or WEB_LISTEN), until ENTER or
# Ctrl-C: kestrova-web from the build tree, with the build's door and page.
WEB_LISTEN ?= 127.0.0.1:8080
web: setup-web demo
	@cmake --build $(BUILD) -j $(JOBS) --target kestrova-web $(QUIET_OUTPUT)
	@bash tools/serve_web.sh $(BUILD)/tools/web/kestrova-web $(BUILD)/demo $(WEB_LISTEN)

# Every test: unit, screen and end-to-end, plain and under the sanitizers, and the fuzzers for
# a short bounded time (FUZZ_SECONDS each).
test: test-plain test-sanitize test-fuzz

# (ctest lists the tests it skipped; tests/support/skip_reasons.sh adds why each was.)
test-plain: build
	cd $(BUILD) && { ctest --output-on-failure -j $(JOBS); status=$$?; \
	  bash $(CURDIR)/tests/support/skip_reasons.sh .; exit $$status; }

test-sanitize: build-sanitize
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS); status=$$?; \
	  bash $(CURDIR)/tests/support/skip_reasons.sh .; exit $$status

test-fuzz: setup
	JOBS=$(JOBS) FUZZ_SECONDS=$${FUZZ_SECONDS:-15} bash tests/fuzz/run_fuzzers.sh $(BUILD_FUZZ)

# The benchmarks and the whole-program measurements (figures in docs/PERFORMANCE.md); the pairs
# of bench/pairs.sh against REFERENCE (a commit, default f9ce40b) and the floors print a line
# "ratio: ..." each.
bench: build
	@test -x $(BUILD)/bench/kestrova_bench || { echo "no benchmarks built (libbenchmark-dev missing?)"; exit 1; }
	$(BUILD)/bench/kestrova_bench
	bash bench/pairs.sh $(BUILD) $(or $(REFERENCE),f9ce40b)
	bash bench/measure_search.sh $(BUILD)/kestrova $(BUILD)/kestrova-mkdb
	bash bench/measure_frame.sh $(BUILD)/kestrova $(BUILD)/kestrova-mkdb
	$(MAKE) --no-print-directory bench-load
	@if [ -x $(BUILD)/tools/web/kestrova-web ]; then node bench/load_web.mjs $(BUILD) 200 && node bench/flood_web.mjs $(BUILD) && node bench/flood_keys.mjs $(BUILD); fi

# Callers of the telnet service at once (10, 100, 1,000; at most 100 typing at any moment).
bench-load: build-programs
	for callers in 10 100 1000; do \
	  python3 bench/load_telnet.py --kestrova $(BUILD)/kestrova --callers $$callers --typing 100 || exit 1; \
	done

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ)

# The differential screen check: an earlier commit (BASE, default HEAD~1) against today's tree,
# screen by screen, DIFF_OPTIONS passed to its driver (tests/differential/README.md); run by
# hand, not by `make test`.
.PHONY: differential
differential: setup
	bash tests/differential/run.sh $(or $(BASE),HEAD~1) -- $(DIFF_OPTIONS)

# The builder's outputs of an earlier commit against today's, byte for byte (the same README).
.PHONY: differential-builder
differential-builder: setup
	bash tests/differential/builder_outputs.sh $(or $(BASE),HEAD~1) -- $(DIFF_OPTIONS)
