#!/usr/bin/env bash
# Fuzzes one target with libFuzzer for a while, starting from its seeds:
#   bash scripts/fuzz.sh NAME [SECONDS]
# Findings are written to build/fuzz-findings/NAME; a crash input belongs in the target's
# corpus folder under a name that says what it shows.
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?usage: fuzz.sh NAME [SECONDS]}
seconds=${2:-60}
root=${SERANTO_BUILD_ROOT:-build}
bash scripts/deps.sh
cmake -S . -B "$root/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSERANTO_TESTS=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSERANTO_SANITIZE=address,undefined \
  -DSERANTO_FUZZ=ON
cmake --build "$root/fuzz" --target "${name}_fuzzer"
work="$root/fuzz-findings/$name"
mkdir -p "$work/corpus"
read -r -a seeds < "$root/fuzz/fuzz/$name.corpus"
binary=$(find "$root/fuzz" -name "${name}_fuzzer" -type f -perm -u+x | head -n 1)
"$binary" -max_total_time="$seconds" -artifact_prefix="$work/" "$work/corpus" "${seeds[@]}"
