#!/usr/bin/env bash
# Builds the program and starts it on the demo installation with the simulated tester.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSERANTO_TESTS=OFF \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
cmake --build build/run -j "$(nproc)"

if [ ! -x build/run/edition/seranto ]; then
  echo "Built the libraries. The program itself is not there yet."
  exit 0
fi
cd install
# A real tester: its serial device named for COM1 (SERANTO_W32_COM1=/dev/ttyUSB0) and no
# simulator.
if [ -n "${SERANTO_W32_COM1:-}" ]; then
  exec ../build/run/edition/seranto "$@"
fi
# The simulated tester on COM1 for as long as the program runs (tools/README.md).
link="${TMPDIR:-/tmp}/seranto-tester-sim-$$/COM1"
../build/run/tools/tester-sim/tester-sim --link "$link" TESTER/DEMO.SIM &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -rf "$(dirname "$link")"' EXIT
for _ in $(seq 50); do
  [ -e "$link" ] && break
  sleep 0.1
done
# The demo installation is the program's working folder (install/README.md).
SERANTO_W32_COM1="$link" ../build/run/edition/seranto "$@"
