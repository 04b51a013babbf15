#!/usr/bin/env bash
# Set-up, sanitizer build and every test.
#   1. AddressSanitizer + UndefinedBehaviorSanitizer build of everything, all CTest tests.
#   2. ThreadSanitizer build of the threading test binaries, their tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

JOBS=${JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVEL_SANITIZE=ON -DCORVEL_TESTS=ON
cmake --build build/asan -j "$JOBS"
ctest --test-dir build/asan -j "$JOBS" --output-on-failure --timeout 300

# Threading tests under ThreadSanitizer: the core's threads, locks, message loop, timers and type registry,
# and the data model's thread-crossing captures and proxies.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVEL_TSAN=ON -DCORVEL_TESTS=ON
cmake --build build/tsan -j "$JOBS" --target system_tests runtime_tests datamodel_tests
ctest --test-dir build/tsan -j "$JOBS" --output-on-failure --timeout 300 -L '^(system|runtime)$'
ctest --test-dir build/tsan -j "$JOBS" --output-on-failure --timeout 300 -L '^datamodel$' -R 'DataModelThreading|CMTCapture'
