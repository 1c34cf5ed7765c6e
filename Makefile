# The newcomer's entry: `make run` and `make test`. Both install what the machine lacks first.

JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz

.PHONY: all setup build run test bench fuzz package package-check clean

all: build

setup:
	@./scripts/setup.sh

build: setup
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DGEMMARY_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	$(RELEASE_DIR)/src/gemmary

# The test build: sanitizers on, warnings are errors.
test: setup
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGEMMARY_SANITIZE=ON -DGEMMARY_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

# Function benchmarks and the comparison with other duplicate finders (see "Benchmarks" in README.md).
bench:
	GEMMARY_BENCH_TOOLS=1 ./scripts/setup.sh
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DGEMMARY_TESTS=OFF -DGEMMARY_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)

fuzz: setup
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DGEMMARY_TESTS=OFF -DGEMMARY_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)

# The Debian package (build/package/gemmary_*.deb), and a check that installs it, starts both
# programs from /usr/bin and removes it again.
package: setup
	cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DGEMMARY_TESTS=OFF
	cmake --build build/package -j $(JOBS)
	cd build/package && cpack -G DEB

package-check:
	./scripts/package-check.sh

clean:
	rm -rf build
