# make run     - install what is missing, build, run docview on the shipped document
# make picshow - install what is missing, build, run picshow: its picture in this terminal
# make test    - install what is missing, build, run every test
PRESET ?= debug
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: all setup build run picshow test sanitize bench format clean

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

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize:
	$(MAKE) test PRESET=sanitize

bench:
	$(MAKE) build PRESET=release
	bench/run build/release

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
