#!/usr/bin/env bash
# Tests the web build: the runner under Node writes the same trace as the
# native runner for the README's scripted start, and the page, in Debian's
# Chromium (headless, driven by puppeteer-core from npm over the DevTools
# protocol), loads without console errors, shows the title menu as the native
# runner draws it, starts a game on Enter and keeps a changed setting across
# a reload. Builds what it needs first (scripts/web.sh).
# Leaves build-web/test/page.png, a picture of the page at the title menu;
# with --readme, also copies it to docs/web-page.png for the README.
set -euo pipefail
cd "$(dirname "$0")/.."
readme=false
[ "${1:-}" = "--readme" ] && readme=true
bash scripts/web.sh

status=$(dpkg-query -W -f='${Status}' chromium 2>/dev/null || true)
if [ "$status" != "install ok installed" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends chromium
fi
node_dir=build-web/node
if ! cmp -s web/test/package.json "$node_dir/package.json" || [ ! -d "$node_dir/node_modules/puppeteer-core" ]; then
  mkdir -p "$node_dir"
  cp web/test/package.json "$node_dir/package.json"
  # The browser is Debian's: puppeteer-core never downloads one.
  (cd "$node_dir" && npm install --no-audit --no-fund --loglevel=error)
fi

work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/run" "$work/web-run" "$work/reference"
for folder in build/game/*/; do
  ln -s "$(readlink -f "$folder")" "$work/run/"
  ln -s "$(readlink -f "$folder")" "$work/web-run/"
done

# The same scripted start, native and under Node.
printf '252 +enter\n253 -enter\n1700 +space\n1701 -space\n1800 +left\n1830 -left\n' >"$work/start.keys"
build/bin/talvera-headless --dir "$work/run" --seed 1 --frames 2100 --keys "$work/start.keys" \
  --trace "$work/native.jsonl" >/dev/null
node build-web/talvera-headless.js --dir "$work/web-run" --seed 1 --frames 2100 --keys "$work/start.keys" \
  --trace "$work/web.jsonl" >/dev/null
if ! cmp "$work/native.jsonl" "$work/web.jsonl"; then
  echo "web_test: the runner under Node leaves the native trace" >&2
  exit 1
fi
echo "web_test: Node and native traces identical ($(wc -l <"$work/web.jsonl") frames)"

# The native pictures of the scenes the browser is checked against.
printf '401 +enter\n402 -enter\n' >"$work/story.keys"
build/bin/talvera-headless --dir "$work/run" --seed 1 --frames 600 --keys "$work/story.keys" \
  --shot "400:$work/reference/title.png" --shot "600:$work/reference/story.png" >/dev/null

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory build-web "$port" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  sleep 0.2
done
NODE_PATH="$PWD/$node_dir/node_modules" node web/test/browser_test.js "http://127.0.0.1:$port/" \
  "$work/reference" build-web/test
if $readme; then
  cp build-web/test/page.png docs/web-page.png
  echo "web_test: docs/web-page.png"
fi
