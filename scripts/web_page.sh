# shellcheck shell=bash disable=SC2034  # the variables set here are the callers'
# Sourced by the scripts that drive the web build's page in a browser
# (web_test.sh, web_bench.sh): Debian's Chromium and puppeteer-core from npm,
# and the build-web/ folder served on a free local port.

# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Installs Chromium and puppeteer-core when missing; sets web_node_path.
web_browser_setup() {
  local node_dir=build-web/node
  install_packages chromium
  if ! cmp -s web/test/package.json "$node_dir/package.json" || [ ! -d "$node_dir/node_modules/puppeteer-core" ]; then
    mkdir -p "$node_dir"
    cp web/test/package.json "$node_dir/package.json"
    # The browser is Debian's: puppeteer-core never downloads one.
    (cd "$node_dir" && npm install --no-audit --no-fund --loglevel=error)
  fi
  web_node_path="$PWD/$node_dir/node_modules"
}

# Serves build-web/ on a free port of 127.0.0.1; sets web_url, and
# web_server to the server's process, which the caller ends. LOG is where the
# server's lines go.
web_serve() { # LOG
  local port
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 -m http.server --bind 127.0.0.1 --directory build-web "$port" >"$1" 2>&1 &
  web_server=$!
  # However slow the machine: the server answers, or it has ended.
  while kill -0 "$web_server" 2>/dev/null &&
        ! python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null; do
    sleep 0.2
  done
  web_url="http://127.0.0.1:$port/"
}
