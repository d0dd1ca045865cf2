#!/bin/sh
# check_install.sh BUILD_DIR COMPILER: installs into a temporary prefix, checks what is there, and builds and runs a
# program against it through pkg-config and through find_package.
set -eu
build=$1 compiler=$2
here=$(dirname "$0")
consumer=$here/consumer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

# fail MESSAGE: the install is not what a user needs.
fail() {
  echo "$1" >&2
  exit 1
}

# Every header, and no other.
(cd "$here/../../include" && find . -name '*.h' | sort) >"$work/headers.want"
(cd "$prefix/include" && find . -name '*.h' | sort) >"$work/headers.have"
cmp -s "$work/headers.want" "$work/headers.have" || fail "Installed headers differ: $(diff "$work/headers.want" "$work/headers.have")"

# Each library under its soname, which the development link points to through the real file.
export PKG_CONFIG_PATH="$(find "$prefix" -name pkgconfig)"
libdir=$(pkg-config --variable=libdir veks)
for library in veks vekcore; do
  soname=$(readelf -d "$libdir/lib$library.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  case $soname in lib$library.so.[0-9]*) ;; *) fail "lib$library.so has the soname '$soname'" ;; esac
  [ -f "$libdir/$soname" ] || fail "$soname is not installed"
  [ -L "$libdir/lib$library.so" ] || fail "lib$library.so is not a link"
done

# A program built through pkg-config needs the library by its soname.
$compiler "$consumer/consumer.c" $(pkg-config --cflags --libs veks) -Wl,-rpath,"$libdir" -o "$work/by-pkg-config"
readelf -d "$work/by-pkg-config" | grep -q "(NEEDED).*\[libveks\.so\.[0-9]*\]" || fail "The program needs no libveks.so.N"
"$work/by-pkg-config"

# And one built through find_package and the target veks::veks.
cmake -S "$consumer" -B "$work/build" -G Ninja -DCMAKE_C_COMPILER="$compiler" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/build" >/dev/null
"$work/build/consumer"
echo "Installed, and used through pkg-config and through find_package"
