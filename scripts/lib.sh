# shellcheck shell=bash disable=SC2034  # the variables set here are the callers'
# Sourced by the scripts (and by the tests' shell scripts): what several of
# them need, written once.
#
#   TALVERA_VERSION            the version, from the project() line of
#                              CMakeLists.txt, the one place it is written
#   talvera_asset_folders      the five asset folders of a run folder
#                              (talvera_asset_folders_latin: the same in Latin
#                              letters, for where Japanese cannot be shown)
#   has_assets RUN_FOLDER      true when the folder holds all five
#   link_assets RUN_FOLDER TO  links each asset folder of RUN_FOLDER into TO
#   install_packages NAME...   installs the Debian packages missing here
#   debian_source NAME CACHE   unpacks the Debian source of an installed package
#   build_cache KIND TEXT      the folder kept for a build whose inputs TEXT names
#   board_address OUT PID      where a board just started serves, once it says so

talvera_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TALVERA_VERSION=$(sed -n 's/^project(Talvera VERSION \([^ ]*\) .*/\1/p' "$talvera_root/CMakeLists.txt")
[ -n "$TALVERA_VERSION" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }

# The game's own spelling of them is its asset table (assets::Folders).
talvera_asset_folders=(背景 画像 効果音 音楽 アニメ)
talvera_asset_folders_latin=(haikei gazou kouka ongaku anime)

has_assets() { # RUN_FOLDER
  local folder
  for folder in "${talvera_asset_folders[@]}"; do [ -d "$1/$folder" ] || return 1; done
}

# A run folder of one's own that reads the assets of another: its data files
# and replays stay apart. The links are absolute.
link_assets() { # RUN_FOLDER TO
  local from folder
  from=$(cd "$1" && pwd) || return 1
  mkdir -p "$2" || return 1
  for folder in "${talvera_asset_folders[@]}"; do ln -s "$from/$folder" "$2/$folder" || return 1; done
}

# Installs those of the named Debian packages that are missing, with sudo
# when not root; does nothing when all are present.
install_packages() { # NAME...
  local package missing=() sudo=()
  # One question to dpkg for them all: a start with nothing missing stays quick and quiet.
  local -A installed=()
  while read -r package; do installed[$package]=1; done < <(
    dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null | awk '$2 == "install" && $4 == "installed" { print $1 }')
  for package in "$@"; do
    [ -n "${installed[$package]:-}" ] || missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "$(basename "$0" .sh): installing ${missing[*]}" >&2
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # Another apt at work (a second script, the machine's own updates) is waited for.
  local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -qq)
  "${sudo[@]}" "${apt[@]}" update >&2 &&
    "${sudo[@]}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}" >&2
}

# Unpacks the Debian source package that an installed package comes from, at
# the version installed here, into CACHE (once: a second call answers at
# once), so that a port links the same code as the Linux build; prints the
# folder. The machine's apt configuration is only read: a private apt state
# in CACHE lists deb-src entries for the Debian archives apt already uses
# (whatever mirror or proxy the machine is set up with). Where the archive no
# longer serves that exact revision (security updates come and go), another
# Debian revision of the same upstream release is taken, and where the
# Debian changes cannot be had, Debian's upstream tarball alone: the
# library's code is the same release either way, and the fact is said.
# apt's own lines go to CACHE/.NAME.log, shown when nothing could be had.
debian_source() { # INSTALLED_PACKAGE CACHE
  local package=$1 cache name version upstream folder log work
  mkdir -p "$2" && cache=$(cd "$2" && pwd) || return 1
  name=$(dpkg-query -W -f='${source:Package}' "$package") &&
    version=$(dpkg-query -W -f='${source:Version}' "$package") || return 1
  upstream=${version#*:}
  upstream=${upstream%-*}
  folder="$cache/$name-$upstream"
  if [ -f "$folder/.unpacked" ]; then echo "$folder"; return 0; fi
  log="$cache/.$name.log"
  work="$cache/.fetch-$name"
  debian_source_lists "$cache/.apt" >"$log" 2>&1 || { cat "$log" >&2; return 1; }
  local dsc orig
  rm -rf "$work" "$folder"
  mkdir -p "$work"
  if debian_source_apt "$cache/.apt" "$work" --download-only source "$name=$version" >>"$log" 2>&1; then
    dpkg-source --no-check -x "$work"/*.dsc "$folder" >>"$log" 2>&1 || { cat "$log" >&2; return 1; }
  else
    rm -rf "$work" && mkdir -p "$work" || return 1
    if debian_source_apt "$cache/.apt" "$work" --download-only --tar-only source "$name=$version" >>"$log" 2>&1; then
      orig=$(first_file "$work/${name}_${upstream}.orig.tar."*)
    else
      # Whatever revision the archive serves now, of the same upstream release or not.
      debian_source_apt "$cache/.apt" "$work" --download-only source "$name" >>"$log" 2>&1 || true
      dsc=$(first_file "$work/${name}_${upstream}"-*.dsc)
      if [ -n "$dsc" ] && dpkg-source --no-check -x "$dsc" "$folder" >>"$log" 2>&1; then
        echo "debian_source: $name $version is no longer served; using $(basename "$dsc" .dsc) of the same release" >&2
      else
        rm -rf "$folder"
        orig=$(first_file "$work/${name}_${upstream}.orig.tar."*)
      fi
    fi
    if [ -n "${orig:-}" ]; then
      echo "debian_source: $name $version: the archive lacks its Debian changes; using Debian's upstream" \
           "tarball $(basename "$orig") alone" >&2
      mkdir -p "$folder" && tar -xf "$orig" -C "$folder" --strip-components=1 || return 1
    fi
    [ -d "$folder" ] || { cat "$log" >&2; echo "debian_source: no source for $package $version" >&2; return 1; }
  fi
  rm -rf "$work"
  touch "$folder/.unpacked" && echo "$folder"
}

# The private apt state of debian_source: the Debian archives apt reads
# binaries from, as deb-src entries, and their lists, fetched again when the
# entries change.
debian_source_lists() { # STATE
  local state=$1
  mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/parts" "$state/preferences" || return 1
  # shellcheck disable=SC2016  # apt's own fields, not the shell's
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(ORIGIN)' 'Created-By: Packages' |
    awk '$4 == "Debian" { print "deb-src " $1 " " $2 " " $3 }' | sort -u >"$state/sources.list.new"
  [ -s "$state/sources.list.new" ] ||
    { echo "debian_source: apt lists no Debian archive (run apt-get update)" >&2; return 1; }
  if ! cmp -s "$state/sources.list.new" "$state/sources.list" ||
     [ -z "$(find "$state/lists" -mindepth 1 -maxdepth 1 ! -name partial -print -quit)" ]; then
    mv "$state/sources.list.new" "$state/sources.list" && debian_source_apt "$state" . update
  fi
}

debian_source_apt() { # STATE FOLDER APT_ARGUMENTS...: apt-get on the private state, in FOLDER
  local state=$1 folder=$2
  shift 2
  (cd "$folder" && apt-get -o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/parts" \
     -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache" \
     -o "Dir::Etc::Preferences=$state/preferences/none" -o "Dir::Etc::PreferencesParts=$state/preferences" \
     -o "Debug::NoLocking=1" -o "APT::Get::Only-Source=1" -q "$@")
}

first_file() { # PATH...: the first that exists (a glob that matched nothing is left as it is)
  local path
  for path in "$@"; do [ -e "$path" ] && { echo "$path"; return 0; }; done
  return 0
}

# What is built from pinned inputs (the ports' libraries, from Debian's
# sources) is kept outside the checkout, so a clean clone does not build it
# again: ${TALVERA_CACHE:-~/.cache/talvera}/KIND-HASH, where HASH covers
# TEXT, which names every input (the building scripts' own text, the source
# packages' versions, the compiler's version and flags). Other inputs make
# another folder, so what is found there can never be stale. Prints the folder.
build_cache() { # KIND TEXT
  local base=${TALVERA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/talvera} key
  key=$(printf '%s' "$2" | sha256sum | cut -c1-20)
  mkdir -p "$base/$1-$key" && printf '%s\n' "$2" >"$base/$1-$key/inputs.txt" && echo "$base/$1-$key"
}

# The exact source versions of installed packages, one line each, for a build_cache key.
source_versions() { # PACKAGE...
  dpkg-query -W -f='${Package} ${source:Package} ${source:Version}\n' "$@"
}

# Waits, however slow the machine, until a talvera-board started in the
# background (PID, its standard output in OUT) says where it serves, or
# ends; prints that address, nothing when it ended first.
board_address() { # OUT PID
  while ! grep -q serving "$1" && kill -0 "$2" 2>/dev/null; do sleep 0.1; done
  sed -n 's/^talvera-board: serving \(http:[^ ]*\) .*/\1/p' "$1"
}
