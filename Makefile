# make run     - install what is missing, build, run docview on the shipped document
# make picshow - install what is missing, build, run picshow: its picture in this terminal
# make dos     - install what is missing, build PICSHOW.EXE and DOCVIEW.EXE, the real DOS programs
# make test    - install what is missing, build, run every test
# make install [PREFIX=/usr/local], make uninstall, make package (a .deb)
# make fuzz    - install what is missing, build and run the fuzzers (clang's libFuzzer)
# make web     - install what is missing, build the web page (WebAssembly) into build/web
# make web-serve - the same, served on 127.0.0.1
PRESET ?= debug
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: all setup build run picshow dos test sanitize fuzz web web-serve bench install uninstall package format format-check clean

all: build

setup:
	@scripts/setup

$(BUILD)/build.ninja:
	cmake --preset $(PRESET)

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd doc && ../$(BUILD)/docview

picshow: build
	$(BUILD)/picshow

dos: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target picshow_dos docview_dos
	@echo "dos: $(BUILD)/dos/PICSHOW.EXE, its display code $$(stat -c %s $(BUILD)/dos/display_code.bin) bytes"
	@echo "dos: $(BUILD)/dos/DOCVIEW.EXE, $$(stat -c %s $(BUILD)/dos/DOCVIEW.EXE) bytes: code $$(($$(sed -nE 's/^ +(0x[0-9a-f]+) +codeBytes = .*/\1/p' $(BUILD)/dos/DOCVIEW.map))), constants and data $$(($$(sed -nE 's/^ +(0x[0-9a-f]+) +dataBytes = .*/\1/p' $(BUILD)/dos/DOCVIEW.map)))"

test: build web
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize:
	$(MAKE) test PRESET=sanitize

# The fuzzers, built with clang's libFuzzer in a build of their own, run (tests/fuzz/run.sh).
fuzz: setup
	CC=clang CXX=clang++ cmake --preset fuzz
	cmake --build build/fuzz -j $(JOBS) --target fuzzers
	tests/fuzz/run.sh build/fuzz

# The page: the virtual PC in WebAssembly with Debian's emscripten, built from the sources the
# native build generates (its tools make them), into build/web with the page's HTML and script.
WEB_PORT ?= 8437
web: build
	NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B build/web-wasm -G Ninja \
		-DCMAKE_BUILD_TYPE=Release -DGENERATED=$(CURDIR)/$(BUILD)/generated > /dev/null
	NODE_PATH=/usr/share/nodejs cmake --build build/web-wasm -j $(JOBS)
	mkdir -p build/web
	cp build/web-wasm/crew.js build/web-wasm/crew.wasm web/page/index.html web/page/page.js build/web/
	@echo "web: build/web, $$(stat -c %s build/web/crew.wasm) bytes of WebAssembly"

web-serve: web
	@echo "web-serve: http://127.0.0.1:$(WEB_PORT)/"
	python3 -m http.server --bind 127.0.0.1 --directory build/web $(WEB_PORT)

bench:
	$(MAKE) build PRESET=release
	bench/run build/release

# Installing and packaging use the release build, configured for where the files go, so that
# the manual pages name the folders the shipped files are in.
PREFIX ?= /usr/local
RELEASE := build/release

install: setup
	cmake --preset release -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(RELEASE) -j $(JOBS)
	cmake --install $(RELEASE)

uninstall:
	cmake --build $(RELEASE) --target uninstall

package: setup
	cmake --preset release -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && cpack
	@echo "package: $$(ls $(RELEASE)/crewview_*.deb)"

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Fails, naming the places, where a tracked source is not as clang-format lays it out.
format-check:
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
