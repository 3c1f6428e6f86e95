#!/usr/bin/env bash
# Builds and runs the whole test suite: g++ Release build with the benchmarks, sanitized
# clang++ builds (address and undefined behaviour; threads), the 32-bit Windows cross build
# of every library against the real Windows headers, and the win32 conformance cases under
# Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
root=${SERANTO_BUILD_ROOT:-build}
export CTEST_OUTPUT_ON_FAILURE=1

# Release, as the benchmarks are measured: the optimiser's warnings show here too.
echo "== g++ Release build with the benchmarks, and tests"
cmake -S . -B "$root/gcc" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSERANTO_BENCH=ON \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
cmake --build "$root/gcc" -j "$jobs"
ctest --test-dir "$root/gcc" -j "$jobs"

echo "== clang++ build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B "$root/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSERANTO_SANITIZE=address,undefined
cmake --build "$root/asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/asan" -j "$jobs"

# Every suite whose cases use several threads names them with "Thread".
echo "== clang++ build with ThreadSanitizer: the cases that use several threads"
cmake -S . -B "$root/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSERANTO_SANITIZE=thread
cmake --build "$root/tsan" -j "$jobs"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$root/tsan" -j "$jobs" -R Thread

echo "== MinGW-w64 cross build (i686, real Windows headers)"
cmake -S . -B "$root/mingw" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
cmake --build "$root/mingw" -j "$jobs"

wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
if [ -x "$wine64" ]; then
  echo "== win32 conformance cases under Wine (MinGW-w64 x86_64, real Windows headers)"
  SERANTO_BUILD_ROOT="$root" bash scripts/conformance.sh
fi

echo "All test builds passed."
