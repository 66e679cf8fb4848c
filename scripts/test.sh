#!/usr/bin/env bash
# Builds the project and runs every test, for each preset named (default:
# release). Installs the Debian packages it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh "${@:-release}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
for preset in "${@:-release}"; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done
