# Entry points: `make run` starts the game, `make test` runs every test.
BUILD_DIR ?= build
ASAN_DIR  ?= build-asan
FUZZ_DIR  ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS      ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test check bench fuzz l10n clean

all: build

deps:
	@./scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -x $(BUILD_DIR)/lumatra ]; then $(BUILD_DIR)/lumatra; else $(BUILD_DIR)/tools/lumatra-tool --help; fi

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

check: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMATRA_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 1200

bench: build
	@set -e; for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b; done

# Brings localization/runtime_index.txt in step with the Chinese texts of src/ and config/: new texts
# get a row with empty cells to write by hand, translated rows stay.
l10n: configure
	cmake --build $(BUILD_DIR) --target translation_index_maker
	$(BUILD_DIR)/tools/translation_index_maker --update .

# libFuzzer runs (clang, ASan+UBSan) of the stone pack readers, the JSON reader and the UI script parser,
# each FUZZ_SECONDS long, seeded from its committed corpus. Warnings are the g++ build's job here, so
# clang-only ones do not stop the run.
FUZZ_TARGETS = stone_pack_fuzz:tests/fixtures/stone_packs/corpus json_reader_fuzz:tests/fixtures/fuzz/json_reader \
	ui_script_fuzz:tests/fixtures/fuzz/ui_script
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DLUMATRA_SANITIZE=ON -DLUMATRA_FUZZ=ON -DLUMATRA_WERROR=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(foreach t,$(FUZZ_TARGETS),$(firstword $(subst :, ,$(t))))
	@set -e; for t in $(FUZZ_TARGETS); do name=$${t%%:*}; seeds=$${t#*:}; \
		echo "== $$name"; mkdir -p $(FUZZ_DIR)/corpus/$$name; \
		$(FUZZ_DIR)/tools/fuzz/$$name -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 \
			$(FUZZ_DIR)/corpus/$$name $$seeds; done

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
