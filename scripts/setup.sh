# Shared by ./run and ./test: install what is missing from Debian's packages, then configure and
# build. Sourced, not run; expects `cd` to the repository root already done.

# What building mirvak and mirvak-gui needs; rsvg-convert draws the window's PNG icons from its SVG;
# nlohmann-json3-dev is the JSON of mirvak's language server.
MIRVAK_RUN_PACKAGES=(
  build-essential cmake pkg-config
  unicode-data
  nlohmann-json3-dev
  qt6-base-dev libqscintilla2-qt6-dev
  librsvg2-bin
)
# What ./test needs on top: the test frameworks (GoogleTest's CMake package also names GoogleMock's
# libraries, so both are needed to configure), clang and its fuzzer runtime for the fuzz build,
# the tools that build and check the Debian packages (lintian among them; appstream validates the
# metainfo file, shared-mime-info the MIME type), and MinGW-w64 and Wine for the Windows build
# of mirvak, and Neovim, whose own LSP client drives the language server in a test.
MIRVAK_TEST_PACKAGES=(
  "${MIRVAK_RUN_PACKAGES[@]}"
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  dpkg-dev file man-db desktop-file-utils lintian appstream shared-mime-info
  mingw-w64 wine64
  neovim
)

# Installs those of the named packages that are missing.
mirvak_install_missing() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  # A fresh machine has no package lists yet; update once, then install.
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# mirvak_configure BUILD_DIR [CMAKE OPTIONS...]
mirvak_configure() {
  local build_dir="$1"
  shift
  cmake -S . -B "$build_dir" "$@"
}

# mirvak_build BUILD_DIR [TARGETS...]: all targets when none is named.
mirvak_build() {
  local build_dir="$1"
  shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"
}
