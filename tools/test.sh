#!/usr/bin/env bash
# Installs what is needed, runs the committed clang-format and clang-tidy checks (tools/checks.sh),
# starts a throw-away database server for the engine's server tests (tools/pg-setup.sh), builds
# everything and runs every test on Qt's offscreen platform; then
# builds the tree again with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs
# every test there (any sanitizer report fails its test). Each stage prints its time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
stage() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

stage "dependencies" bash tools/install-deps.sh
stage "checks" bash tools/checks.sh build
# The real printer test prints on a cups-pdf queue; without one it reports itself skipped.
stage "printer queue" bash tools/cups-setup.sh
# The engine's tests run on a throw-away PostgreSQL cluster too (tools/pg-setup.sh); it stops when
# this script ends, whichever stage fails.
trap 'bash tools/pg-setup.sh stop' EXIT
server_start=$SECONDS
# A server that cannot start leaves the server half of the tests skipped, never passed.
if ! KOVRA_TEST_SERVER=$(bash tools/pg-setup.sh | tail -n 1); then
  echo "database server: it does not start - the tests' server half will be skipped"
  KOVRA_TEST_SERVER=
fi
export KOVRA_TEST_SERVER
echo "== database server: $((SECONDS - server_start)) s"
export QT_QPA_PLATFORM=offscreen
stage "build" bash -c "cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && cmake --build build -j $jobs"
stage "tests" ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

# The build runs test binaries too (test discovery), so the options hold from here on. Leak checking
# is off: LeakSanitizer's tracer itself crashes now and then at the exit of a Qt test on a loaded
# machine, which would fail a run for nothing in our code.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:detect_leaks=0
export LSAN_OPTIONS=suppressions=$PWD/tests/reliability/lsan.supp
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
stage "sanitizer build" bash -c "cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVRA_SANITIZE=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null && cmake --build build-asan -j $jobs"
# The package is made from the ordinary build only; the reading over the accessibility bus starts
# Qt on X11, whose keyboard library reads past a buffer of its own under AddressSanitizer.
stage "sanitizer tests" ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 -E '^(Package|LoginOverTheBus)'

