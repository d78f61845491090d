# Front door of the project: every command installs what is missing, configures and builds first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz harness runs for (`make fuzz SECONDS=600`), and how many
# harnesses run at once.
SECONDS    ?= 60
FUZZ_JOBS  ?= 2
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

.PHONY: deps configure build play serve test test-asan sanitize bench fuzz killtest faults soak deb deb-check clean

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

# The core, services, content and platform tests and the fuzz corpus replay,
# built with AddressSanitizer and UndefinedBehaviorSanitizer in a build
# folder of their own (the part of the suite CI runs that way).
SANITIZE_TESTS = test_src_core_boot test_src_core_events test_src_core_progression test_src_core_settings \
                 test_src_core_singleton test_src_core_utils test_src_localization test_engine_core \
                 test_src_services_backend test_src_services_remoteconfig test_src_services_tracking \
                 test_src_services_crosspromo test_src_services_social test_src_services_version \
                 test_src_services_push test_src_services_ads \
                 test_platform_fs test_platform_kv test_platform_http test_platform_url test_platform_crypto \
                 test_platform_sdk test_platform_console test_fuzz_replay
# -O1 with line tables only: the sanitizers' advice, and far quicker to build
# than the optimised build with full debug information.
SANITIZE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
                 -DDW_WERROR=OFF -DDW_SANITIZE=ON
sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) $(SANITIZE_FLAGS)
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target $(SANITIZE_TESTS)
	cd $(SANITIZE_BUILD) && ctest $(CTEST_FLAGS) -L '^($(subst $() ,|,$(strip $(SANITIZE_TESTS))))$$'

# Builds the libFuzzer harnesses with clang (its own build folder) and runs
# each for SECONDS on a copy of its seed corpus; findings land in
# $(FUZZ_BUILD)/findings/<harness>/.
fuzz:
	@DW_FUZZ_DEPS=1 bash tools/install-deps.sh
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DDW_FUZZ=ON
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_programs
	@bash tools/run-fuzz.sh $(FUZZ_BUILD) $(SECONDS) $(FUZZ_JOBS)

# A hundred kills at random moments during each kind of write (the quick
# suite runs a few of each).
killtest: build
	cd $(BUILD) && env DW_KILL_ROUNDS=100 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./bin/test_fuzz_kill
# Every back-end endpoint crossed with every fault (the quick suite runs a slice).
faults: build
	./$(BUILD)/bin/test_e2e_faults --gtest_also_run_disabled_tests --gtest_filter='DISABLED_Matrix/*'

# The whole level list ten times over in one process, memory sampled every hundred levels.
soak: build
	sh tools/soak/soak.sh $(BUILD)/bin/doodlewick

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
	rm -rf $(BUILD) $(ASAN_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
