# Sourced by the scripts: TALVERA_VERSION, read from the project() line of
# CMakeLists.txt, the one place the version is written.
TALVERA_VERSION=$(sed -n 's/^project(Talvera VERSION \([^ ]*\) .*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt")
[ -n "$TALVERA_VERSION" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
