#!/usr/bin/env bash
# The installation as a player gets it: `cmake --install` of a build into a
# scratch prefix, then the installed launcher started as a new user.
#   packaging/install_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"
build=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/usr" >/dev/null
for part in bin/talvera libexec/talvera/talvera share/applications/talvera.desktop share/man/man6/talvera.6 \
            share/metainfo/org.talvera.Talvera.metainfo.xml \
            share/icons/hicolor/48x48/apps/talvera.png "${talvera_asset_folders[@]/#/share/talvera/}"; do
  [ -e "$work/usr/$part" ] || { echo "install_test: $part was not installed" >&2; exit 1; }
done
if find "$work/usr" -name '*.dat' -o -name '*.dat.new' -o -name '.assets-stamp' | grep .; then
  echo "install_test: data files or build marks were installed" >&2
  exit 1
fi
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$work/usr/share/applications/talvera.desktop"; fi
bash "$(dirname "$0")/check_installed.sh" "$work/usr/bin/talvera" "$work/usr" "$work/home"
