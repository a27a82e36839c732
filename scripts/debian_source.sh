#!/usr/bin/env bash
# Unpacks the Debian source package that an installed library comes from, at
# the very version installed here, so that a port links the same code as the
# Linux build. The machine's apt configuration is only read: a private apt
# state under the cache folder lists deb-src entries for the Debian archives
# apt already uses (whatever mirror or proxy the machine is set up with).
#
#   scripts/debian_source.sh INSTALLED_PACKAGE CACHE_DIR
#
# Prints the unpacked source folder. A second call with the same cache
# answers at once.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: debian_source.sh INSTALLED_PACKAGE CACHE_DIR" >&2; exit 2; }
package=$1
mkdir -p "$2"
cache=$(cd "$2" && pwd)

source_name=$(dpkg-query -W -f='${source:Package}' "$package")
source_version=$(dpkg-query -W -f='${source:Version}' "$package")
upstream=${source_version#*:}
upstream=${upstream%-*}
folder="$cache/$source_name-$upstream"
if [ -f "$folder/.unpacked" ]; then echo "$folder"; exit 0; fi

state="$cache/.apt"
mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/parts" "$state/preferences"
# The Debian archives apt reads binaries from, as deb-src entries.
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(ORIGIN)' 'Created-By: Packages' |
  awk '$4 == "Debian" { print "deb-src " $1 " " $2 " " $3 }' | sort -u >"$state/sources.list.new"
[ -s "$state/sources.list.new" ] || { echo "debian_source: apt lists no Debian archive (run apt-get update)" >&2; exit 1; }
apt_options=(-o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/parts"
             -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache"
             -o "Dir::Etc::Preferences=$state/preferences/none" -o "Dir::Etc::PreferencesParts=$state/preferences"
             -o "Debug::NoLocking=1" -o "APT::Get::Only-Source=1" -q)
if ! cmp -s "$state/sources.list.new" "$state/sources.list" || [ -z "$(ls -A "$state/lists" | grep -v partial)" ]; then
  mv "$state/sources.list.new" "$state/sources.list"
  apt-get "${apt_options[@]}" update >&2
fi

work="$cache/.fetch-$source_name"
rm -rf "$work" "$folder"
mkdir -p "$work"
if (cd "$work" && apt-get "${apt_options[@]}" --download-only source "$source_name=$source_version" >&2); then
  dsc=$(ls "$work"/*.dsc)
  dpkg-source --no-check -x "$dsc" "$folder" >&2
else
  # An archive that lacks the Debian diff still has the upstream tarball the
  # package is built from: unpack that alone, without Debian's changes.
  echo "debian_source: $source_name: Debian changes unavailable, using the upstream tarball alone" >&2
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get "${apt_options[@]}" --download-only --tar-only source "$source_name=$source_version" >&2)
  tarball=$(ls "$work"/*.orig.tar.*)
  mkdir -p "$work/unpacked"
  tar -xf "$tarball" -C "$work/unpacked"
  mv "$work/unpacked"/* "$folder"
fi
rm -rf "$work"
touch "$folder/.unpacked"
echo "$folder"
