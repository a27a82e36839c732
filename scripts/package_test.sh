#!/usr/bin/env bash
# Installs the game's Debian package into a scratch root and starts it
# headless there (no window, no sound device, a few seconds, stopped with
# SIGTERM), as a new player:
#   scripts/package_test.sh [PACKAGE.deb]
# The package defaults to the one scripts/package.sh made last.
#
# The root is a clean Debian 12 (debootstrap's minimal system, kept as a
# tarball in ~/.cache/talvera/ after the first run, scripts/lib.sh), into which apt
# installs the package with its declared dependencies from Debian's archive
# and nothing else; the game runs there in a chroot. The archive is the one
# this machine's apt already uses for Debian 12 (a local mirror and apt's
# proxy included), so the test names no address of its own. Where that cannot be done
# (no debootstrap, not root, or TALVERA_PACKAGE_ROOT=scratch), dpkg unpacks
# the package into an empty root and the game runs on this machine's
# libraries. Either way, every library the game is linked with must belong to
# a declared dependency.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh

build=${TALVERA_BUILD_DIR:-build}
deb=${1:-$(ls -t "$build"/package/talvera_*.deb 2>/dev/null | head -n 1)}
[ -n "$deb" ] && [ -f "$deb" ] || { echo "package_test: no package; run scripts/package.sh first" >&2; exit 1; }
deb=$(readlink -f "$deb")
work=$(readlink -f "$build")/package-test
mode=${TALVERA_PACKAGE_ROOT:-}
if [ -z "$mode" ]; then
  if [ "$(id -u)" -eq 0 ] && command -v debootstrap >/dev/null; then mode=clean; else mode=scratch; fi
fi
fail() { echo "package_test: $*" >&2; exit 1; }

# The title's full-width letters need a font that has them.
[[ ",$(dpkg-deb -f "$deb" Recommends | tr -d ' ')," == *",fonts-noto-cjk,"* ]] ||
  fail "the package does not recommend fonts-noto-cjk, the font of the window's title"
# Every shared library the game names must come from a declared dependency.
depends=$(dpkg-deb -f "$deb" Depends)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
owner_of() {  # the package owning a file, trying the paths /lib and /usr/lib share
  local path candidate
  path=$(readlink -f "$1")
  for candidate in "$1" "$path" "${path#/usr}" "/usr${1#/usr}"; do
    dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
  done
  return 1
}
while read -r library; do
  path=$(ldconfig -p | awk -v lib="$library" '$1 == lib && !found {print $NF; found = 1}')
  [ -n "$path" ] || fail "$library is not on this machine"
  owner=$(owner_of "$path") && [ -n "$owner" ] || fail "no package owns $path"
  [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] ||
    fail "the game needs $library from $owner, which is not a declared dependency"
done < <(objdump -p "$unpacked/usr/libexec/talvera/talvera" | awk '$1 == "NEEDED" {print $2}')
echo "package_test: every library the game needs comes from: $depends"

# The software centres' metadata is installed and valid.
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (Debian package appstream; scripts/setup.sh installs it)"
metainfo=("$unpacked"/usr/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no AppStream metadata in usr/share/metainfo"
appstreamcli validate --no-net "${metainfo[@]}" >"$unpacked/appstream.log" 2>&1 ||
  { cat "$unpacked/appstream.log" >&2; fail "the AppStream metadata is not valid"; }
grep -q '<launchable type="desktop-id">talvera.desktop</launchable>' "${metainfo[@]}" ||
  fail "the AppStream metadata does not name the desktop entry"
[ -f "$unpacked/usr/share/applications/talvera.desktop" ] || fail "the desktop entry the metadata names is missing"
grep -qx 'MimeType=application/x-talvera-replay;' "$unpacked/usr/share/applications/talvera.desktop" &&
  [ -f "$unpacked/usr/share/mime/packages/talvera.xml" ] || fail "the replay's file type is not registered"
echo "package_test: AppStream metadata valid: $(basename "${metainfo[0]}")"

# The Debian 12 archive and the proxy of this machine's own apt.
debian_archive() {
  apt-get indextargets --format '$(TARGET_OF) $(IDENTIFIER) $(RELEASE) $(CODENAME) $(REPO_URI)' 2>/dev/null |
    awk '$1 == "deb" && $2 == "Packages" && ($3 == "bookworm" || $4 == "bookworm") {print $NF; exit}'
}
apt_proxy() {
  local proxy=""
  eval "$(apt-config shell proxy Acquire::http::Proxy)"
  printf '%s' "$proxy"
}

rm -rf "$work"
mkdir -p "$work"
if [ "$mode" = clean ]; then
  root=$work/root
  # The minimal system is made once a machine, outside the checkout (build_cache).
  root_cache=$(build_cache debian-12-root "debootstrap --variant=minbase bookworm
$(source_versions debootstrap)")/debian-12-root.tar.gz
  archive=$(debian_archive)
  [ -n "$archive" ] || fail "this machine's apt has no Debian 12 (bookworm) archive; run apt-get update first"
  proxy=$(apt_proxy)
  if [ ! -f "$root_cache" ]; then
    echo "package_test: making a minimal Debian 12 from $archive (once; kept in $root_cache)"
    http_proxy=${proxy:-${http_proxy:-}} debootstrap --variant=minbase bookworm "$work/bootstrap" "$archive" \
      >"$work/debootstrap.log" 2>&1 || fail "debootstrap failed, see $work/debootstrap.log"
    tar -C "$work/bootstrap" -czf "$root_cache.part" . && mv "$root_cache.part" "$root_cache"
    rm -rf "$work/bootstrap"
  fi
  mkdir -p "$root"
  tar -C "$root" -xzf "$root_cache"
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  # The root keeps no address from the day it was made: today's archive and proxy.
  printf 'deb %s bookworm main\n' "$archive" >"$root/etc/apt/sources.list"
  rm -f "$root"/etc/apt/sources.list.d/*
  if [ -n "$proxy" ]; then
    printf 'Acquire::http::Proxy "%s";\n' "$proxy" >"$root/etc/apt/apt.conf.d/01proxy"
  fi
  if mount -t proc proc "$root/proc" 2>/dev/null; then
    trap 'umount "$root/proc" 2>/dev/null || true; rm -rf "$unpacked"' EXIT
  fi
  cp "$deb" "$root/tmp/talvera.deb"
  cp packaging/check_installed.sh "$root/tmp/"
  export DEBIAN_FRONTEND=noninteractive
  chroot "$root" apt-get update -qq >"$work/apt.log" 2>&1 || fail "apt-get update failed, see $work/apt.log"
  chroot "$root" apt-get install -y -qq --no-install-recommends /tmp/talvera.deb >>"$work/apt.log" 2>&1 ||
    fail "the package did not install, see $work/apt.log"
  echo "package_test: installed into a clean Debian 12 with $(grep -c '^Setting up' "$work/apt.log") packages"
  chroot "$root" bash /tmp/check_installed.sh /usr/bin/talvera /usr /home/player
  # A desktop's file manager opens a replay with the game: what a desktop
  # brings (the MIME and desktop databases, xdg-utils) installed after the
  # game, their triggers read its file type and its entry.
  chroot "$root" apt-get install -y -qq --no-install-recommends xdg-utils shared-mime-info desktop-file-utils \
    >>"$work/apt.log" 2>&1 || fail "xdg-utils did not install, see $work/apt.log"
  # (Which program tells a file's type is the desktop's own; the database they all read is this.)
  type=$(sed -n 's/^[0-9]*:\(application\/x-talvera-replay\):\*\.replay$/\1/p' "$root/usr/share/mime/globs2")
  [ "$type" = application/x-talvera-replay ] || fail "the MIME database does not know a .replay file"
  opener=$(chroot "$root" env XDG_CURRENT_DESKTOP=X-Generic xdg-mime query default application/x-talvera-replay) ||
    fail "xdg-mime could not say what opens a replay"
  [ "$opener" = talvera.desktop ] || fail "a replay opens with \"$opener\", not talvera.desktop"
  chroot "$root" desktop-file-validate /usr/share/applications/talvera.desktop || fail "the desktop entry is not valid"
  echo "package_test: a replay is $type and opens with $opener"
  umount "$root/proc" 2>/dev/null || true
else
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  # The dependencies are this machine's libraries, not the root's.
  dpkg --root="$root" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg failed, see $work/dpkg.log"
  dpkg --root="$root" -s talvera | grep -q '^Status: install ok installed' || fail "dpkg did not install the package"
  bash packaging/check_installed.sh "$root/usr/bin/talvera" "$root/usr" "$work/home"
fi
rm -rf "$work"
echo "package_test: passed ($mode root)"
