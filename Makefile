# Thin wrapper over CMake: `make` builds build/tarnwick (the program only),
# `make run` builds and starts it, `make test` builds and runs every test, `make install` installs the program
# and its manual page under PREFIX (staged under DESTDIR when it is set), and
# `make bench` measures the built program (never part of `make test`), and
# `make package` builds the Debian package tarnwick_VERSION_ARCH.deb.
# `make run`, `make test` and `make package` first check that the Debian
# packages they need (packages.txt) are installed, and install them as root.
BUILD     ?= build
ASAN      ?= build-asan
# The sanitizer pass is built with clang: it compiles the instrumented tests
# in less than half gcc's time, and gcc's warnings are had in build/. It is
# optimised as the sanitizers' authors advise (-O1), the tests' own code
# aside.
SANITIZE_CXX ?= clang++
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
# Tests run at once: twice the jobs, as the end-to-end tests spend most of
# their time waiting on the program's pauses and on tmux, not computing.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
CMAKE     ?= cmake
PREFIX    ?= /usr/local
DESTDIR   ?=
BENCH     ?= $(BUILD)/bench
BENCH_ARGS ?=
PACKAGE_BUILD ?= build-package
PACKAGE_DIR   ?= .
# Extra CMake options for build/ and build-asan/, e.g. -DTARNWICK_WERROR=ON
# (.ci/run); given, they are applied to an existing build too.
CMAKE_ARGS    ?=

.PHONY: all configure run test build-tests test-sanitize install bench package clean

all: $(BUILD)/tarnwick

$(BUILD)/CMakeCache.txt:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_ARGS)

configure: $(BUILD)/CMakeCache.txt

$(BUILD)/tarnwick: FORCE $(BUILD)/CMakeCache.txt
	$(if $(CMAKE_ARGS),$(CMAKE) -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null)
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target tarnwick

# The program and every test.
build-tests: $(BUILD)/CMakeCache.txt
	$(if $(CMAKE_ARGS),$(CMAKE) -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null)
	$(CMAKE) --build $(BUILD) -j $(JOBS)

# packages.txt's groups that a target needs; CHECK_PACKAGES=no skips the check.
CHECK_PACKAGES ?= yes
check-packages = $(if $(filter yes,$(CHECK_PACKAGES)),bash .ci/check_packages.sh $(1))

# The program's own exit statuses (0, 1, 2, 70 and 128 + a signal's number,
# as the manual page lists them) end `make run` quietly: they are the
# program's answer, not a failed build. Any other, such as the shell's 126
# or 127 for a program that could not be started, is make's error.
run:
	@$(call check-packages,build)
	$(MAKE) --no-print-directory $(BUILD)/tarnwick
	@"$(BUILD)/tarnwick" $(ARGS); status=$$?; \
	  case $$status in 0 | 1 | 2 | 70) ;; *) [ $$status -gt 128 ] && [ $$status -le 192 ] || exit $$status ;; esac

test:
	@$(call check-packages,build unit e2e packaging sanitize)
	$(MAKE) --no-print-directory build-tests
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)
	$(MAKE) --no-print-directory test-sanitize

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
$(ASAN)/CMakeCache.txt:
	CXX=$(SANITIZE_CXX) $(CMAKE) -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DTARNWICK_SANITIZE=address,undefined $(CMAKE_ARGS)

test-sanitize: $(ASAN)/CMakeCache.txt
	$(if $(CMAKE_ARGS),$(CMAKE) -S . -B $(ASAN) $(CMAKE_ARGS) >/dev/null)
	$(CMAKE) --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(TEST_JOBS)

install: $(BUILD)/tarnwick
	DESTDIR="$(DESTDIR)" $(CMAKE) --install $(BUILD) --prefix "$(PREFIX)"

# The benchmark is a CMake project of its own (bench/), configured and built
# only here, beside the program it drives.
$(BENCH)/CMakeCache.txt:
	$(CMAKE) -S bench -B $(BENCH) -DCMAKE_BUILD_TYPE=Release

bench: $(BUILD)/tarnwick $(BENCH)/CMakeCache.txt
	$(CMAKE) --build $(BENCH) -j $(JOBS)
	"$(abspath $(BENCH))/tarnwick_bench" --program "$(abspath $(BUILD))/tarnwick" $(BENCH_ARGS)
	"$(abspath $(BENCH))/outlook_bench"

# The Debian package comes from a build of its own: optimised, for /usr with
# the program in /usr/games, and with Debian's hardening flags. The .deb is
# copied to PACKAGE_DIR.
$(PACKAGE_BUILD)/CMakeCache.txt:
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	$(CMAKE) -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"

package:
	@$(call check-packages,build packaging)
	$(MAKE) --no-print-directory $(PACKAGE_BUILD)/CMakeCache.txt
	$(CMAKE) --build $(PACKAGE_BUILD) -j $(JOBS)
	rm -f $(PACKAGE_BUILD)/tarnwick_*.deb
	$(CMAKE) --build $(PACKAGE_BUILD) --target package
	@for deb in $(PACKAGE_BUILD)/tarnwick_*.deb; do \
	  cp "$$deb" "$(PACKAGE_DIR)/" && echo "Built $(PACKAGE_DIR)/$${deb##*/}"; \
	done

clean:
	rm -rf $(BUILD) $(ASAN) $(PACKAGE_BUILD)

FORCE:
