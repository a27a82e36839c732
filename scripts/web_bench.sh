#!/usr/bin/env bash
# The web build's budgets, measured in headless Chromium (a benchmark, not a
# test): for each of RUNS page loads with a fresh profile, the bytes fetched
# before the first frame and before the title menu, the time from navigation
# to the first title frame and where it went, and the turn cost the page
# reports (logic and composition) on the title and in the first stage, with
# the machine's load average. Prints the figures as JSON.
#   bash scripts/web_bench.sh [RUNS]     (3 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
bash scripts/web.sh >&2
# shellcheck source=scripts/web_page.sh
source scripts/web_page.sh
web_browser_setup >&2
log=$(mktemp)
web_serve "$log"
trap 'kill "$web_server" 2>/dev/null || true; rm -f "$log"' EXIT
trap 'exit 143' TERM INT HUP  # so that the EXIT trap ends what was started
NODE_PATH="$web_node_path" node web/test/bench.js "$web_url" "$runs"
