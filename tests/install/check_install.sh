#!/bin/sh
# check_install.sh BUILD_DIR [system]: installs the build as the README says, and uses the install as a new user would:
# a program in C and one in C++ through pkg-config and through find_package, and every example.
#
# Each command that the README gives runs as the README spells it, from a directory laid out like a clone. By
# default the install goes to a prefix of one's own, $HOME/veks, with HOME a temporary directory. With "system" it goes
# to /usr/local, and so changes the machine: that is for CI, on a machine of its own.
set -eu
build=$(cd "$1" && pwd) mode=${2:-prefix}
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
readme=$source/README.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fail MESSAGE: the install is not what a user needs.
fail() {
  echo "$1" >&2
  exit 1
}

# readme COMMAND: runs a command that the README gives, after checking that it gives it.
readme() {
  grep -qF -- "$1" "$readme" || fail "The README no longer gives: $1"
  echo "+ $1" >&2
  eval "$1"
}

# no_empty_runpath FILE: an empty entry in a run path is the current directory.
no_empty_runpath() {
  path=$(readelf -d "$1" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
  case ":$path:" in *::*) [ -z "$path" ] || fail "$1 has the run path '$path', with an empty entry" ;; esac
}

[ "$mode" = prefix ] || [ "$mode" = system ] || fail "No such mode: $mode"
[ "$mode" = prefix ] || [ "${CI:-}" = true ] || fail "The system mode installs into /usr/local, and runs only with CI=true"

# The clone: the examples, and the build where the README's commands look for it.
clone=$work/clone
mkdir -p "$clone/build"
ln -s "$source/examples" "$clone/examples"
ln -s "$build" "$clone/build/release"
cd "$clone"

# The program that opens the README, in C and in C++, and what it prints.
sed -n '/^```c$/,/^```$/p' "$readme" | sed '1d;/^```$/,$d' >app.c
cp app.c app.cpp
printed=$(sed -n 's|.*/\* \([0-9.]* [0-9.]*\) \*/$|\1|p' app.c)
[ -n "$printed" ] || fail "The README's first program no longer says what it prints"
expect_app() {
  [ "$(./a.out)" = "$printed" ] || fail "The README's program does not print $printed"
}

if [ "$mode" = system ]; then
  readme 'cmake --install build/release --prefix /usr/local' >/dev/null
  libdir=$(pkg-config --variable=libdir veks)
  [ "$libdir" = /usr/local/lib ] || fail "veks.pc gives the library directory $libdir"
  readme 'cc app.c $(pkg-config --cflags --libs veks)'
  expect_app
  readme 'c++ app.cpp $(pkg-config --cflags --libs veks)'
  expect_app
  cmake_prefix=
else
  export HOME="$work"
  readme 'prefix=$HOME/veks'
  readme 'cmake --install build/release --prefix $prefix' >/dev/null
  readme 'export PKG_CONFIG_PATH=$prefix/lib/pkgconfig'
  libdir=$(pkg-config --variable=libdir veks)
  [ "$libdir" = "$prefix/lib" ] || fail "veks.pc gives the library directory $libdir, not $prefix/lib"
  cflags=$(echo $(pkg-config --cflags veks))
  [ "$cflags" = "-I$prefix/include" ] || fail "veks.pc gives the flags $cflags, not -I$prefix/include"
  readme 'cc app.c $(pkg-config --cflags --libs veks) -Wl,-rpath,$(pkg-config --variable=libdir veks)'
  expect_app
  runpath=$(readelf -d a.out | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = "$prefix/lib" ] || fail "The program's run path is '$runpath', not $prefix/lib"
  c++ app.cpp $(pkg-config --cflags --libs veks) -Wl,-rpath,"$libdir"
  expect_app
  cmake_prefix='-DCMAKE_PREFIX_PATH=$prefix'
fi

# Every header as it stands in the source, and under a prefix of one's own no other.
includedir=$(pkg-config --variable=includedir veks)
(cd "$source/include" && find . -name '*.h' | sort) >"$work/headers.want"
while read -r header; do
  cmp -s "$source/include/$header" "$includedir/$header" || fail "$header is not installed as it stands"
done <"$work/headers.want"
if [ "$mode" != system ]; then
  (cd "$includedir" && find . -name '*.h' | sort) >"$work/headers.have"
  cmp -s "$work/headers.want" "$work/headers.have" || fail "Other headers: $(diff "$work/headers.want" "$work/headers.have")"
fi

# Each library under its soname, which the development link points to through the real file; libveks finds libvekcore
# beside itself, in the build tree as well.
for library in veks vekcore; do
  soname=$(readelf -d "$libdir/lib$library.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  case $soname in lib$library.so.[0-9]*) ;; *) fail "lib$library.so has the soname '$soname'" ;; esac
  [ -f "$libdir/$soname" ] || fail "$soname is not installed"
  [ -L "$libdir/lib$library.so" ] || fail "lib$library.so is not a link"
  no_empty_runpath "$libdir/lib$library.so"
  no_empty_runpath "$build/lib$library.so"
done
readelf -d a.out | grep -q "(NEEDED).*\[libveks\.so\.[0-9]*\]" || fail "The program needs no libveks.so.N"

# A CMake project of one's own, with a program in each language, through find_package and veks::veks.
cp -r "$here/consumer" "$work/project"
(
  cd "$work/project"
  if [ -n "$cmake_prefix" ]; then readme "cmake -S . -B build $cmake_prefix"; else cmake -S . -B build; fi
) >/dev/null
cmake --build "$work/project/build" >/dev/null
"$work/project/build/consumer_c"
"$work/project/build/consumer_cpp"

# The examples, from the build tree and built against the install: the README shows the commands for one of them.
# Under a prefix of one's own they are built without the rpath, and so run as the README says for that.
[ "$mode" = system ] || export LD_LIBRARY_PATH="$libdir"
run=build/release/examples/lowpass
build_and_run='cc examples/lowpass.c $(pkg-config --cflags --libs veks) -lm -o lowpass && ./lowpass'
for command in "$run" "$build_and_run"; do
  grep -qF -- "$command" "$readme" || fail "The README no longer gives: $command"
done
for example in $(cd examples && ls *.c | sed 's/\.c$//'); do
  for command in "$run" "$build_and_run"; do
    command=$(echo "$command" | sed "s/lowpass/$example/g")
    echo "+ $command" >&2
    eval "$command" >/dev/null
  done
done

# The call from Python, by the interpreter that the README names, or else by the system's, which Debian's NumPy serves.
if ! python3 -c 'import numpy' 2>/dev/null && /usr/bin/python3 -c 'import numpy' 2>/dev/null; then
  mkdir "$work/bin"
  ln -s /usr/bin/python3 "$work/bin/python3"
  PATH=$work/bin:$PATH
fi
if python3 -c 'import numpy' 2>/dev/null; then
  readme 'python3 examples/numpy_ctypes.py                           # the installed library' >/dev/null
  readme 'python3 examples/numpy_ctypes.py build/release/libveks.so  # the one in the build tree' >/dev/null
elif [ "$mode" = system ]; then
  fail "No python3 with NumPy"
else
  echo "No python3 with NumPy: the example from Python did not run" >&2
fi
echo "Installed under $(pkg-config --variable=prefix veks), and used through pkg-config, find_package and the examples"
