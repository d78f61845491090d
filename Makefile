# Front door of the project: every command installs what is missing, configures and builds first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
WERROR     ?= 0
ARGS       ?=
ONLINE     ?= 0
# The development back-end: its port, and the content folder it answers from
# (read anew for every request, so edits apply at once).
PORT       ?= 8787
CONTENT    ?= tools/devserver/content
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDW_WERROR=$(if $(filter 1,$(WERROR)),ON,OFF)
CTEST_FLAGS = --output-on-failure -j $(JOBS) --timeout 600

.PHONY: deps configure build play serve test test-asan bench deb deb-check clean

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
ifeq ($(ONLINE),1)
	@bash tools/play-online.sh $(BUILD)/bin $(PORT) $(CONTENT) $(ARGS)
else
	./$(BUILD)/bin/doodlewick $(ARGS)
endif

serve: build
	./$(BUILD)/bin/doodlewick-devserver --port $(PORT) --content $(CONTENT)

test: build
	cd $(BUILD) && ctest $(CTEST_FLAGS)

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DDW_SANITIZE=ON
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest $(CTEST_FLAGS)

bench: build
	./$(BUILD)/bin/doodlewick_bench --benchmark_min_time=0.05 $(ARGS)

# The Debian package, in $(BUILD)/packages/ (its dependencies read from what the game links).
deb: build
	@rm -f $(BUILD)/packages/doodlewick_*.deb
	cd $(BUILD) && cpack -G DEB

# Builds the package, checks its contents and control fields, runs the game
# unpacked into a scratch root, and runs lintian when it is installed.
deb-check: deb
	@bash packaging/deb-check.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
