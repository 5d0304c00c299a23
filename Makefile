# Quick start: `make demo` and `make test` (as root on Debian 12).
JOBS ?= 2
BUILD ?= build
ASAN_BUILD ?= build-asan
# The third-party libraries built by scripts/build-deps.sh (make deps,
# make deps-win): <cache>/<target>/<package>/{include,lib}.
VX_DEPS_CACHE ?= $(HOME)/.cache/vxarc-deps
export VX_DEPS_CACHE
LINUX_DEPS = -DVX_DEPS_PREFIX=$(VX_DEPS_CACHE)/$(shell gcc -dumpmachine 2>/dev/null)

.PHONY: deps deps-win deps-fuzz build build-runtime build-asan demo test test-main test-asan clean build-win build-win32 build-win64 test-win test-wine dist test-dist fuzz test-fuzz

# deps: the Linux build, its tests and the demo (with libarchive built into
# the cache); deps-win adds MinGW-w64 for the Windows builds, bzip2,
# libdeflate and libarchive built for both MinGW targets, and the Wine root
# of scripts/wine-root.sh (Debian 13's Wine, Xvfb and fonts) their tests run in.
deps:
	@bash scripts/install-deps.sh

deps-win:
	@bash scripts/install-deps.sh --windows
	@bash scripts/wine-root.sh > /dev/null

deps-fuzz:
	@bash scripts/install-deps.sh --fuzz

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LINUX_DEPS) > /dev/null
	cmake --build $(BUILD) -j$(JOBS)

# Only what the demo runs: the module, vxhost and the libraries they load.
build-runtime: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LINUX_DEPS) > /dev/null
	cmake --build $(BUILD) -j$(JOBS) --target vx-runtime

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON $(LINUX_DEPS) > /dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS)

demo: build-runtime
	bash scripts/demo.sh $(BUILD)

# The sanitizer run comes first, then the Windows builds and their Wine run;
# the plain run comes last, so make test ends with CTest's summary.
# libarchive copes with a malloc that fails; an absurd size it asks for on
# damaged input must fail as it does outside the sanitizer (C++ new still
# reports).
test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j$(JOBS) --output-on-failure

test-main: build
	ctest --test-dir $(BUILD) -j$(JOBS) --output-on-failure

# The Windows product: the third-party libraries of both targets linked into
# a small program (system DLLs only; the x86_64 one reads archives under
# Wine), the release VxArc.dll and our archiver libraries (i686) checked
# with objdump, then both trees' test programs under the one Wine of
# scripts/wine-root.sh (i686 in its WoW64 mode) and Xvfb: the x86_64 build,
# then the i686 release files as make dist ships them (screenshots in
# <tree>/screenshots), where the module also attaches with our real
# libraries; the Linux reference readers read those attachments back
# (<tree>/wine-attachments), and the archives our libraries made when driven
# directly (<tree>/winarc). Last, the release package installed as its
# readme says, attaching through the real dialog (scripts/wine-release.sh).
WIN32_BUILD ?= build-win32
WIN64_BUILD ?= build-win64
build-win32: deps-win
	cmake -S . -B $(WIN32_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DVX_DEPS_PREFIX=$(VX_DEPS_CACHE)/i686-w64-mingw32 > /dev/null
	cmake --build $(WIN32_BUILD) -j$(JOBS)

build-win64: deps-win
	cmake -S . -B $(WIN64_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVX_DEPS_PREFIX=$(VX_DEPS_CACHE)/x86_64-w64-mingw32 > /dev/null
	cmake --build $(WIN64_BUILD) -j$(JOBS)

build-win: build-win32 build-win64

# The release package for Windows users: the release VxArc.dll, our i686
# archiver libraries in archivers/ and readme.txt (code page 932, CR LF) in
# $(WIN32_BUILD)/dist/VxArc-$(VERSION).zip.
VERSION := $(shell sed -n 's/.*kVersion\[\] = "\(.*\)";/\1/p' src/plugin/VxArc.cpp)
DIST_ZIP = $(WIN32_BUILD)/dist/VxArc-$(VERSION).zip
dist: build-win32
	bash scripts/dist.sh $(WIN32_BUILD) $(VERSION)

test-dist: dist
	python3 scripts/check-dist.py $(DIST_ZIP) $(WIN32_BUILD)/bin/VxArc.dll .

test-win: build-win
	bash scripts/check-deps-win.sh
	bash scripts/check-dll.sh $(WIN32_BUILD)/bin/VxArc.dll
	python3 scripts/check-arclib-dlls.py --windows $(WIN32_BUILD)/bin
	bash scripts/check-sfx-stubs.sh $(WIN32_BUILD)/bin PE32 && bash scripts/check-sfx-stubs.sh $(WIN64_BUILD)/bin PE32+ 1024
	$(MAKE) --no-print-directory test-wine WINE_BUILD=$(WIN64_BUILD)
	$(MAKE) --no-print-directory dist
	$(MAKE) --no-print-directory test-wine WINE_BUILD=$(WIN32_BUILD)
	bash scripts/wine-release.sh $(DIST_ZIP) $(WIN32_BUILD)

# One Windows tree's programs under the Wine of scripts/wine-root.sh, then
# the Linux reference readers over what they attached and packed.
test-wine:
	rm -rf $(WINE_BUILD)/wine-attachments $(WINE_BUILD)/winarc
	bash scripts/wine-test.sh $(WINE_BUILD)
	if [ ! -f $(WINE_BUILD)/wine-skipped ]; then \
	  python3 scripts/check-wine-attachments.py $(WINE_BUILD)/wine-attachments && \
	  python3 scripts/check-wine-archives.py $(WINE_BUILD); fi

# libFuzzer targets (clang, tree build-fuzz/): make fuzz runs each for
# FUZZ_SECONDS (default 60); make test runs each a fixed number of times
# over its seeds. Findings land in build-fuzz/findings/.
FUZZ_SECONDS ?= 60
fuzz: deps-fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash scripts/fuzz.sh campaign

test-fuzz: deps-fuzz
	JOBS=$(JOBS) bash scripts/fuzz.sh smoke

test: test-asan test-win test-dist test-fuzz test-main

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN32_BUILD) $(WIN64_BUILD) build-fuzz build-fuzz-*.log
