#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing
# (apt-get as root, or through sudo), and the npm packages of the editor test
# and of the playground.
set -euo pipefail
usage="usage: scripts/deps.sh [--build]

Installs the Debian packages the build and the tests need, when one is
missing (apt-get, through sudo unless run as root), and the npm packages
of the editor test, of the debug adapter test and of the playground.

  --build      only the Debian packages that configuring and building the
               tree need (no test tools, browser, emscripten or npm packages)
  -h, --help   show this text
  --version    show the version"
. "$(dirname "$0")/command_line.sh"
answer_help_or_version "$@"
build_only=no
if [ "${1:-}" = --build ]; then
  build_only=yes
  shift
fi
refuse_other_options "$@"
[ $# -eq 0 ] || usage_error "unexpected argument $1"
build_packages=(cmake make g++ libgtest-dev nasm python3 zlib1g-dev nlohmann-json3-dev libasmjit-dev)
test_packages=(clang libbenchmark-dev dosbox time vim emscripten chromium)
packages=("${build_packages[@]}")
[ $build_only = yes ] || packages+=("${test_packages[@]}")
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
# node and npm may come from another package that holds both: ask for the commands.
if [ $build_only = no ]; then
  command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  echo "installing: ${missing[*]}" >&2
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The npm packages of the editor grammar test, of the debug adapter test
# (the protocol's test client) and of the playground (its
# editor, bundler and browser driver), as locked, into node_modules beside
# each lock (ignored by git); again only when the lock changed. The browser
# driver uses Debian's chromium: no package may download a browser of its own.
[ $build_only = no ] || exit 0
top=$(cd "$(dirname "$0")/.." && pwd)
for folder in "$top/tests/editors" "$top/tests/dap" "$top/playground"; do
  installed=$folder/node_modules/.package-lock.json
  if [ ! -f "$installed" ] || [ "$folder/package-lock.json" -nt "$installed" ]; then
    echo "installing the npm packages of ${folder#"$top"/}" >&2
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix "$folder" --no-audit --no-fund --loglevel=error >/dev/null
  fi
done
