# Shared by ./run and ./test: install what is missing from Debian's packages, then configure and
# build. Sourced, not run; expects `cd` to the repository root already done.

MIRVAK_PACKAGES=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev
  qt6-base-dev libqscintilla2-qt6-dev fonts-dejavu-core
  mingw-w64 wine64
)

mirvak_install_missing() {
  local missing=()
  local package
  for package in "${MIRVAK_PACKAGES[@]}"; do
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

mirvak_build() {
  local build_dir="$1"
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$build_dir" -j "$(nproc)"
}
