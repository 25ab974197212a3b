#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing.
# Runs apt-get as root, or through sudo.
set -euo pipefail
packages=(cmake make g++ clang libgtest-dev libbenchmark-dev nasm python3 dosbox time)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "installing: ${missing[*]}" >&2
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
