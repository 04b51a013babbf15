# Sourced by tools/run.sh and tools/test.sh: the one Release build folder both use, and its configuration,
# so the main job and the Release test pass share one build.
RELEASE_DIR=${CORVEL_RELEASE_DIR:-build/release}
# Unity builds (CMAKE_UNITY_BUILD) compile each module's sources in units of up to 32 files, so shared
# headers are parsed once per unit instead of once per file. Each test program runs as CORVEL_TEST_SHARDS
# CTest shards instead of one process per test case.
RELEASE_ARGS=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVEL_TESTS=ON -DCORVEL_PCH=ON -DCMAKE_UNITY_BUILD=ON
              -DCMAKE_UNITY_BUILD_BATCH_SIZE=32 -DCORVEL_TEST_SHARDS=4)
