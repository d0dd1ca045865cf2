#!/bin/sh
# check_install.sh BUILD_DIR COMPILER: installs into a temporary prefix, and builds and runs a program against it.
set -eu
build=$1 compiler=$2
consumer=$(dirname "$0")/consumer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix"

export PKG_CONFIG_PATH="$(find "$work/prefix" -name pkgconfig)"
$compiler "$consumer/consumer.c" $(pkg-config --cflags --libs veks) -Wl,-rpath,"$(pkg-config --variable=libdir veks)" \
  -o "$work/by-pkg-config"
"$work/by-pkg-config"

cmake -S "$consumer" -B "$work/build" -G Ninja -DCMAKE_C_COMPILER="$compiler" -DCMAKE_PREFIX_PATH="$work/prefix"
cmake --build "$work/build"
"$work/build/consumer"
