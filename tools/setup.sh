#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the host need.
# Installs only what is missing; safe to run twice. With --fuzz also what the fuzz build needs.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config mold
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libxerces-c-dev
  antlr3 libantlr3c-dev default-jre-headless
  angelscript-dev
  libpng-dev zlib1g-dev
  libtinyxml2-dev libpugixml-dev
  libsimpleini-dev
  libboost-dev
  libcairo2-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core
  libpango1.0-dev fonts-wqy-microhei
  libegl-dev libgl-dev libglu1-mesa-dev libegl-mesa0 libgl1-mesa-dri
  libsndfile1-dev
  lsp-plugins-vst dpf-plugins-vst dragonfly-reverb-vst
  libx11-dev xvfb xdotool xclip xdg-utils libglib2.0-bin openbox x11-utils
  python3
  locales
)
# Only with --fuzz: clang and its libFuzzer runtime, for the fuzz build (README, "Fuzzing").
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=("${FUZZ_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

ensure_test_locale() {
  # The number-formatting tests run once under a comma-decimal locale.
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "setup: de_DE.UTF-8 not available; locale tests will be skipped"
  fi
}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  ensure_test_locale
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
ensure_test_locale
