#!/usr/bin/env bash
# Installs what the project needs on Debian 12, as root. With --windows it also builds the
# mingw-w64 libraries for the Windows target (see mingw-deps.sh). Safe to run again: it
# installs only what is missing and reuses the cached mingw prefix.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

linux_packages=(
  g++ cmake ninja-build pkg-config git ca-certificates curl python3 python3-yaml
  libfmt-dev nlohmann-json3-dev libyaml-cpp-dev libcpp-httplib-dev libssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev wrk ccache libcups2-dev cups cups-bsd socat
  libpng-dev libjpeg62-turbo-dev zlib1g-dev time procps
)
windows_packages=(mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev xz-utils nasm)

want=("${linux_packages[@]}")
[[ " $* " == *" --windows "* ]] && want+=("${windows_packages[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: instalando ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

"$here/httplib-header.sh"
if [[ " $* " == *" --windows "* ]]; then
  "$here/mingw-deps.sh"
fi
