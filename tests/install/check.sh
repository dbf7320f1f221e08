#!/usr/bin/env bash
# Installs the release build in a scratch folder, then builds and runs the README's example in each way that it offers.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cmake --install "$root/build/release" --prefix "$work/prefix" >/dev/null
printf 'P5\n2 2\n255\nAAEE' >picture.pgm
prefix/bin/zokap save picture.pgm picture.jpg --format jpeg-444 --quality 0
sed -n '/^```c$/,/^```$/{//!p}' "$root/README.md" >example.c

check() {
  diff <("$2" picture.jpg) - <<<"Lossless JPEG, 2 x 2, mean level 67"
  echo "ok: $1"
}

with_cmake() {
  cmake -S "$root/tests/install" -B "$1" -G Ninja -DEXAMPLE="$work/example.c" "$2" >/dev/null
  cmake --build "$1" -- --quiet
  check "$1" "$1/example"
}

export PKG_CONFIG_PATH=$(dirname "$(find prefix -name zokap.pc)")
cc -std=c11 -Wall -Wextra -Wpedantic -Werror example.c $(pkg-config --cflags --libs zokap) -o example \
  -Wl,-rpath,"$(pkg-config --variable=libdir zokap)"
check pkg-config ./example
with_cmake find_package -DCMAKE_PREFIX_PATH="$work/prefix"
with_cmake add_subdirectory -DZOKAP_TREE="$root"
