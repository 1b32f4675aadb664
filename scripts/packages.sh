# The Debian packages the build, the tests and the window program need, and
# what checks the install tree and makes the package (validators, groff for
# the man pages, dpkg-dev for cpack's dpkg-shlibdeps), and the Windows cross
# build with wine to run its tests (GoogleTest from its sources) and wine's
# own fonts (its frame glyphs and dialog faces; scripts/wine-run), NSIS,
# icoutils and librsvg's converter for its installer and icon, clang with
# its sanitizer and libFuzzer runtimes for the fuzz targets, and emscripten
# for the browser build (its tests run under node, the page's in chromium;
# npm brings playwright-core over https, which needs the CA certificates).
ORVENTA_PACKAGES=(g++ make cmake libgtest-dev libbenchmark-dev qt6-base-dev
  nlohmann-json3-dev libcli11-dev pkg-config libftdi1-dev libusb-1.0-0-dev umockdev libumockdev-dev
  qt6-svg-dev fonts-dejavu-core xvfb xauth x11-utils desktop-file-utils appstream groff-base dpkg-dev file
  googletest g++-mingw-w64-x86-64-posix wine64 fonts-wine util-linux nsis icoutils librsvg2-bin clang libclang-rt-14-dev
  emscripten nodejs chromium ca-certificates)
# npm, unless the nodejs installed brings its own (it then conflicts with
# Debian's npm package).
command -v npm >/dev/null || ORVENTA_PACKAGES+=(npm)

# The release build of the two programs.
ORVENTA_RELEASE_PACKAGES=(g++ make cmake qt6-base-dev qt6-svg-dev nlohmann-json3-dev libcli11-dev
  pkg-config libftdi1-dev libusb-1.0-0-dev)

# What scripts/run-demo needs: the release build, a font for the window and
# Xvfb where there is no display: on a fresh machine some 210 packages,
# 180 MB to download, where the whole list is 760 and 720 MB (the cross
# build, wine, the browser and emscripten).
ORVENTA_DEMO_PACKAGES=("${ORVENTA_RELEASE_PACKAGES[@]}" fonts-dejavu-core xvfb xauth)

# What scripts/make-package needs: the release build, cpack's dpkg-shlibdeps
# (dpkg-dev) and the file program it runs, and lintian to check the packages.
ORVENTA_PACKAGING_PACKAGES=("${ORVENTA_RELEASE_PACKAGES[@]}" dpkg-dev file lintian)

# Installs whatever of the packages named (default: ORVENTA_PACKAGES) is
# missing (as root, or through sudo).
orventa_install_packages() {
  local missing=() wanted=("$@")
  [ ${#wanted[@]} -gt 0 ] || wanted=("${ORVENTA_PACKAGES[@]}")
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}
