#!/usr/bin/env bash
# Installs what is needed, builds everything and makes the Debian package build/kovra_<version>_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
(cd build && cpack -G DEB)
