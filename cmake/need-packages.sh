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
by_hand="apt-get update && apt-get install$missing"
if [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive sh -c "$install" && exit 0
  printf 'Installing the missing packages failed. Run this as root to see why:\n  %s\n' "$by_hand" >&2
  exit 1
fi
# Without root, sudo may install them if it needs no password; otherwise the user is told what to run as root.
if command -v sudo >/dev/null && sudo -n env DEBIAN_FRONTEND=noninteractive sh -c "$install"; then
  exit 0
fi
printf 'Some packages are missing. Install them by running this as root:\n  %s\n' "$by_hand" >&2
exit 1
