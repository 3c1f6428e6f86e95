#!/usr/bin/env bash
# Builds the program and starts it on the demo installation with the simulated tester.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
cmake --build build/gcc -j "$(nproc)"

if [ ! -x build/gcc/edition/seranto ]; then
  echo "Built the libraries. The program itself is not there yet."
  exit 0
fi
exec build/gcc/edition/seranto "$@"
