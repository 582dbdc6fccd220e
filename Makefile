# Quelvaris Pro: the two everyday commands are `make run` and `make test`.
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
ASAN_DIR    := build/asan
FUZZ_DIR    := build/fuzz
FUZZ_RUNS   ?= 20000

.PHONY: run test bench deps build-release build-asan build-fuzz fuzz unit includes clean format

deps:
	@bash scripts/install-deps

build-release: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build-release
	@bash scripts/run-program $(RELEASE_DIR)

build-asan: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)

unit: build-asan
	@cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS)

build-fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all

fuzz: build-fuzz
	@bash scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_RUNS)

includes:
	@bash scripts/check-includes

test: includes unit fuzz

bench: deps
	@bash scripts/install-deps --bench
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target bench_all
	@for b in $(RELEASE_DIR)/bench/bench_*; do echo "== $$b"; "$$b"; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
