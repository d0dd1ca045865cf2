#!/bin/sh
# need-packages.sh PACKAGE...: installs the Debian packages that are missing, or prints the command that will.
set -eu

if ! command -v dpkg-query >/dev/null; then
  echo "This is not a Debian system. Going on, in the hope that it has the like of: $*" >&2
  exit 0
fi

missing=
for package; do
  dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing="$missing $package"
done
[ -n "$missing" ] || exit 0

install="apt-get update -qq && apt-get install -y -qq --no-install-recommends$missing"
as_root=
[ "$(id -u)" -eq 0 ] || as_root="sudo -n"
if ! $as_root env DEBIAN_FRONTEND=noninteractive sh -c "$install"; then
  printf 'Some packages are missing. Install them with:\n  sudo sh -c "%s"\n' "$install" >&2
  exit 1
fi
