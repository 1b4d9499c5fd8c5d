# Thin wrapper over CMake: `make` builds build/tarnwick, `make run` starts it,
# `make test` builds and runs every test.
BUILD     ?= build
ASAN      ?= build-asan
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE     ?= cmake
PREFIX    ?= /usr/local

.PHONY: all configure run test test-sanitize install bench clean

all: $(BUILD)/tarnwick

$(BUILD)/CMakeCache.txt:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)

configure: $(BUILD)/CMakeCache.txt

$(BUILD)/tarnwick: FORCE $(BUILD)/CMakeCache.txt
	$(CMAKE) --build $(BUILD) -j $(JOBS)

run: $(BUILD)/tarnwick
	./$(BUILD)/tarnwick $(ARGS)

test: $(BUILD)/tarnwick
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-sanitize

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
$(ASAN)/CMakeCache.txt:
	$(CMAKE) -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=address,undefined

test-sanitize: $(ASAN)/CMakeCache.txt
	$(CMAKE) --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

install: $(BUILD)/tarnwick
	$(CMAKE) --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN)

FORCE:
