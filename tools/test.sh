#!/usr/bin/env bash
# Set-up, sanitizer and Release builds and every test.
#   1. AddressSanitizer + UndefinedBehaviorSanitizer build of everything, all CTest tests; the fuzz targets
#      are linked into one replay program, which runs their seed corpora (label "fuzz").
#   2. Release build of everything with the tests, all CTest tests (faults that only the optimiser shows). The
#      build folder is the one tools/run.sh uses for the main job.
#   3. ThreadSanitizer build of the threading test binaries, their tests.
# The build directories can be moved with CORVEL_ASAN_DIR, CORVEL_RELEASE_DIR and CORVEL_TSAN_DIR;
# CORVEL_DROP_SANITIZER_BUILD=1 (set by .ci/run) removes the sanitizer build once its tests have run, so the
# later builds do not add to its disk space (it is the largest, some 6 GB);
# CORVEL_CMAKE_ARGS adds options to every configuration (for example a compiler launcher). A failed build
# stops at once; failed tests do not stop the later steps, and the command fails at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
source tools/release-config.sh

JOBS=${JOBS:-$(nproc)}
ASAN_DIR=${CORVEL_ASAN_DIR:-build/asan}
TSAN_DIR=${CORVEL_TSAN_DIR:-build/tsan}
read -r -a EXTRA_ARGS <<< "${CORVEL_CMAKE_ARGS:-}"
# One test more than there are cores: many tests wait on child processes and displays part of the time.
CTEST=(ctest -j "$((JOBS + 1))" --output-on-failure --timeout 900)
# Sanitizer builds keep line tables only: reports still name files and lines, and the builds are faster.
LINE_TABLES=(-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1)
# The AddressSanitizer build is optimised at -Og, every check kept: its code runs some three times faster
# than at -O0, as fast as at -O1 in these tests, and it compiles in a quarter less time than at -O1.
ASAN_FLAGS=("-DCMAKE_CXX_FLAGS_DEBUG=-g1 -Og" "-DCMAKE_C_FLAGS_DEBUG=-g1 -Og")
# Unity builds and test shards as in the Release build (tools/release-config.sh). The ThreadSanitizer pass
# keeps one CTest test per case: it selects its threading tests by name.
FAST_BUILD=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=32 -DCORVEL_PCH=ON)

# The leak checker's thread tracer can crash at exit on the dynamic TLS of modules that were loaded and
# unloaded (the deliverables and hosted plug-ins): it leaves dynamic TLS alone.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
# fontconfig is never finalised (a host may still use it after a deliverable unloads): its caches are not leaks.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

step() { echo "== test.sh: $* ($(date -u +%H:%M:%S))"; }
failed=()
run_tests() {
  local name=$1
  shift
  "${CTEST[@]}" "$@" || failed+=("$name")
}

step "AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${ASAN_FLAGS[@]}" -DCORVEL_SANITIZE=ON -DCORVEL_TESTS=ON \
  "${FAST_BUILD[@]}" -DCORVEL_TEST_SHARDS=4 "${EXTRA_ARGS[@]}"
cmake --build "$ASAN_DIR" -j "$JOBS"
step "AddressSanitizer + UndefinedBehaviorSanitizer tests"
run_tests "AddressSanitizer + UndefinedBehaviorSanitizer" --test-dir "$ASAN_DIR"
if [ "${CORVEL_DROP_SANITIZER_BUILD:-0}" = 1 ]; then
  step "removing $ASAN_DIR"
  rm -rf "$ASAN_DIR"
fi

step "Release build"
cmake -S . -B "$RELEASE_DIR" "${RELEASE_ARGS[@]}" "${EXTRA_ARGS[@]}"
cmake --build "$RELEASE_DIR" -j "$JOBS"
step "Release tests"
run_tests "Release" --test-dir "$RELEASE_DIR"

# Threading tests under ThreadSanitizer: the core's threads, locks, message loop, timers and type registry,
# the data model's thread-crossing captures and proxies, models exported across threads, and the DSP's
# objects shared by the audio and other threads (output data sync, filter properties, bypass manager,
# filter chain), the plug-in shell's thread-safe captures, model thread and core, the plug-in editor's state
# and preset notices from other threads, the hosted plug-in processors and Audio Unit listeners, and the GUI
# platform's run loops, timers and main-thread invoker.
# The programs whose threading tests are picked by name below are built from the test sources that hold
# those names (label=regex over the sources' text, a superset of the -R filters); the other programs whole.
TSAN_SOURCES=(
  "datamodel=DataModelThreading|CMTCapture"
  "dsp=COutputDataSync|CFilterProperties|CFilterBypass|CToyBypass|CFilterChain"
  "appengine=CrossThreadBindingsThreading|ThreadCrossingParamTest|TriggerTest|TheThreadedTimer"
  "plugin=Threading"
  "plugingui=OffTheGUIThread|ModelUpdates|TwoChangesFromAnotherThread"
  "vsthost=MIDIFromAnotherThreadDuringProcessing|EditsFromOtherThreadsWhileProcessingAndTicking"
  "vst3host=MIDIFromAnotherThreadDuringProcessing|EditsFromOtherThreadsWhileProcessingAndTicking"
  "auhost=Threading|AUEventListenerThreadTest"
  "platform_audiounit=Threading|AUEventListenerThreadTest"
  "gui=Thread|Timer"
  "platform_appkit=Thread|Timer"
)
step "ThreadSanitizer build"
cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${LINE_TABLES[@]}" -DCORVEL_TSAN=ON -DCORVEL_TESTS=ON \
  "${FAST_BUILD[@]}" -DCORVEL_TEST_SHARDS=0 "-DCORVEL_TEST_SOURCE_SELECTION=$(IFS=';'; echo "${TSAN_SOURCES[*]}")" \
  "${EXTRA_ARGS[@]}"
cmake --build "$TSAN_DIR" -j "$JOBS" --target system_tests runtime_tests datamodel_tests dsp_tests \
  plugin_tests vsthost_tests vst3host_tests gui_tests platform_corefoundation_tests platform_appkit_tests \
  appengine_tests auhost_tests platform_audiounit_tests plugingui_tests
step "ThreadSanitizer tests"
run_tests "ThreadSanitizer (system, runtime)" --test-dir "$TSAN_DIR" -L '^(system|runtime)$'
run_tests "ThreadSanitizer (datamodel)" --test-dir "$TSAN_DIR" -L '^datamodel$' -R 'DataModelThreading|CMTCapture'
run_tests "ThreadSanitizer (dsp)" --test-dir "$TSAN_DIR" -L '^dsp$' \
  -R '^(COutputDataSync|CFilterProperties|CFilterBypass|CToyBypass|CFilterChain)[A-Za-z]*\.' -E 'Allocation'
run_tests "ThreadSanitizer (appengine)" --test-dir "$TSAN_DIR" -L '^appengine$' \
  -R 'CrossThreadBindingsThreading|ThreadCrossingParamTest|TriggerTest|SkinWidget.TheThreadedTimer'
run_tests "ThreadSanitizer (plugin)" --test-dir "$TSAN_DIR" -L '^plugin$' -R 'Threading'
run_tests "ThreadSanitizer (plug-in editor)" --test-dir "$TSAN_DIR" -L '^plugingui$' \
  -R 'OffTheGUIThread|SkinEditor.ModelUpdates|PresetCommands.TwoChangesFromAnotherThread'
run_tests "ThreadSanitizer (hosting)" --test-dir "$TSAN_DIR" -L '^(vsthost|vst3host)$' \
  -R 'MIDIFromAnotherThreadDuringProcessing|EditsFromOtherThreadsWhileProcessingAndTicking'
run_tests "ThreadSanitizer (Audio Unit hosting)" --test-dir "$TSAN_DIR" -L '^(auhost|platform_audiounit)$' \
  -R 'Threading|AUEventListenerThreadTest'
run_tests "ThreadSanitizer (GUI platform)" --test-dir "$TSAN_DIR" -L '^platform_corefoundation$'
run_tests "ThreadSanitizer (GUI threads and timers)" --test-dir "$TSAN_DIR" -L '^(gui|platform_appkit)$' \
  -R 'Thread|Timer'
if [ ${#failed[@]} -ne 0 ]; then
  step "failed tests in: $(IFS=';'; echo "${failed[*]}")"
  exit 1
fi
step "done: every test passed"
