# Sourced by the other scripts: the Debian 12 packages that each job needs, and how the missing ones get installed.

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config liblcms2-dev libcli11-dev libgtest-dev libgmock-dev)
# Independent implementations of the public standards, which the tests run as black boxes.
TEST_PACKAGES=(libjpeg-turbo-progs libjpeg-tools libtiff-tools libimage-exiftool-perl netpbm libjxl-testdata)
LINT_PACKAGES=(clang-format clang-tidy)
FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm)
BENCH_PACKAGES=(libbenchmark-dev libturbojpeg0-dev libjxl-testdata libjpeg-tools libjpeg-turbo-progs)
WIN32_PACKAGES=(g++-mingw-w64-i686-posix googletest dpkg-dev)
WINE_PACKAGES=(wine wine64 wine32:i386 wine32-preloader:i386 qemu-user xvfb xauth)

say() { printf '== %s\n' "$*" >&2; }

fail() {
  printf '%s: %s\n' "${0##*/}" "$*" >&2
  exit 1
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    command -v sudo >/dev/null || fail "this step needs root, and there is no sudo: $*"
    sudo "$@"
  fi
}

# need PACKAGE...: installs those that are missing.
need() {
  if ! command -v dpkg-query >/dev/null; then
    say "This is not Debian, so it is up to you to have the likes of: $*"
    return
  fi
  local package missing=()
  for package; do
    dpkg-query -W -f '${Status}\n' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0

  say "Installing ${missing[*]}"
  [[ ${missing[*]} != *:i386* ]] || as_root dpkg --add-architecture i386
  as_root apt-get -qq update >&2 &&
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -qq install --no-install-recommends "${missing[@]}" >/dev/null ||
    fail "could not install ${missing[*]}; see apt's message above"
}
