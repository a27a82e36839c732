#!/usr/bin/env bash
# Runs the benchmarks and writes docs/performance.md (medians and their share
# of the 16.7 ms frame at 60 Hz) with a bar chart of the frame cost per scene,
# docs/frame-cost.svg. Peer figures come from scripts/compare_peers.sh and are
# kept in docs/peers.md, which this report includes.
#   scripts/bench_report.sh [BUILD_FOLDER]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bin/talvera-bench"
[[ -x "$bench" ]] || { echo "bench_report: build $bench first (bash scripts/build.sh)" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
         --benchmark_format=json >"$json"
python3 - "$json" <<'PY'
import json, sys, datetime, platform, os
data = json.load(open(sys.argv[1]))
rows = [b for b in data["benchmarks"] if b.get("aggregate_name") == "median"]
budget_us = 1e6 / 60
def us(b):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
    return b["real_time"] * scale
names = {
    "BM_StartUp/iterations:10": "start-up, every asset, to the first title frame on the screen",
    "BM_TitleMenuFrame": "title menu turn",
    "BM_PlayStage1Frame": "play turn, stage 1, bodies growing",
    "BM_PlayWorstSunFrame": "play turn, worst: the Sun at 1.4, sandstorm, full grid, retry prompt",
    "BM_RankingFrame": "ranking turn",
    "BM_SettingsFrame": "settings turn",
    "BM_StoryPageFrame": "story page turn",
    "BM_CollisionPassFullGrid": "the ball's collision pass over a full grid",
    "BM_TextModeCodec": "text-mode codec, 168 bytes both ways",
    "BM_RankSort": "ranking sort, worst order",
    "BM_VerifyLongGame/min_time:2.000": "a whole game's replay checked, rules only (all 11 stages, 98,567 frames)",
    "BM_SyntheticFrameCompositor/still:0": "synthetic frame, our compositor (scale changing)",
    "BM_SyntheticFrameCompositor/still:1": "synthetic frame, our compositor (scale still)",
    "BM_SyntheticFrameSdlSoftwareRenderer": "synthetic frame, SDL 2 software renderer",
}
out = ["# Performance", "",
       f"Measured {datetime.date.today()} on {os.cpu_count()} cores ({platform.machine()}), headless, "
       "by `bash scripts/bench_report.sh` (Google Benchmark, median of 7 repetitions).", "",
       "| what | median | share of a 16.7 ms frame |", "|---|---|---|"]
scenes = []
for b in rows:
    key = b["run_name"]
    label = names.get(key, key)
    t = us(b)
    shown = f"{t/1000:.1f} ms" if t >= 1000 else (f"{t:.0f} us" if t >= 10 else f"{t*1000:.0f} ns")
    out.append(f"| {label} | {shown} | {t/budget_us*100:.2f} % |")
    if key.endswith("Frame") and "Synthetic" not in key:
        scenes.append((label.replace(" turn", ""), t))
out += ["", "![frame cost per scene](frame-cost.svg)", ""]
peers = "docs/peers.md"
if os.path.exists(peers):
    out += [open(peers).read().strip(), ""]
open("docs/performance.md", "w").write("\n".join(out) + "\n")
# A plain SVG bar chart: no plotting package needed.
width, bar, gap, left = 760, 26, 10, 330
top = 40
height = top + len(scenes) * (bar + gap) + 30
peak = max(t for _, t in scenes) * 1.15
svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" font-family="sans-serif" font-size="13">',
       f'<rect width="{width}" height="{height}" fill="#0b0d16"/>',
       f'<text x="{left}" y="24" fill="#cfe3ff">frame cost per scene (us, headless; 16.7 ms budget at 60 Hz)</text>']
for i, (label, t) in enumerate(scenes):
    y = top + i * (bar + gap)
    w = (width - left - 80) * t / peak
    svg.append(f'<text x="{left - 8}" y="{y + 18}" fill="#cfe3ff" text-anchor="end">{label[:44]}</text>')
    svg.append(f'<rect x="{left}" y="{y}" width="{w:.1f}" height="{bar}" fill="#4fa3ff"/>')
    svg.append(f'<text x="{left + w + 6:.1f}" y="{y + 18}" fill="#cfe3ff">{t:.0f}</text>')
svg.append("</svg>")
open("docs/frame-cost.svg", "w").write("\n".join(svg) + "\n")
print("bench_report: wrote docs/performance.md and docs/frame-cost.svg")
PY
