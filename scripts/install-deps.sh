#!/usr/bin/env bash
# Installs every build, test and demo dependency from Debian's packages
# (and the benchmarks' with --bench).
# Idempotent; run as root (or through sudo) on a fresh Debian machine.
set -euo pipefail

PACKAGES=(
  # tool chain
  build-essential cmake ninja-build ccache pkg-config git
  # libraries the program links
  libcurl4-openssl-dev zlib1g-dev lzma-dev libarchive-dev libpng-dev libjpeg-dev
  libexpat1-dev libcapstone-dev libssl-dev nlohmann-json3-dev libcpp-httplib-dev libfontconfig-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev openssl
  # the data file tests check the written archive with the standard tools
  libarchive-tools unzip
  # the benchmark of the spelling look-up runs hunspell beside it
  libhunspell-dev hunspell-en-gb
  qpdf poppler-utils tinyproxy libhpdf-dev libturbojpeg0-dev clang python3-aiosmtpd
  # reads the rich-text documents back in the export tests
  unrtf
  # a real print queue for the printing test: cupsd with cups-pdf's backend
  cups-daemon cups-client cups-filters printer-driver-cups-pdf
  # word list that the spelling dictionary is generated from
  wbritish
  # icon themes the program's icons are made from (tools/mkicons)
  oxygen-icon-theme tango-icon-theme
  # fonts metric-compatible with the school's faces, and a display for the demo and
  # its screenshots (python3 sends the edit-conflict scene's other save; python3-tk
  # keeps the pupil wizard scene's names on the clipboard)
  fonts-liberation2 fonts-dejavu-core fonts-crosextra-carlito fonts-crosextra-caladea
  fonts-urw-base35
  xvfb xauth openbox xdotool scrot python3 python3-tk
  # locale sources: a test makes a comma-decimal locale with localedef
  locales
)

# With --bench also what only the benchmarks need: the program's export
# benchmark converts as many documents with LibreOffice. The tests and CI
# go without it.
if [ "${1:-}" = "--bench" ]; then PACKAGES+=(libreoffice-writer-nogui); fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
