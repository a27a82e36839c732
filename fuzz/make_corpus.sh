#!/usr/bin/env bash
# Seed corpora for the fuzz targets, made from files the game generates and
# writes: the generated pictures and sounds, the data files a seeded monkey
# run stores, and key scripts of the runner; and chained music files, which
# the game has none of.
# usage: make_corpus.sh RUN_FOLDER HEADLESS_RUNNER SOUND_SEED_TOOL OUT_FOLDER
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"
game=$1 runner=$2 soundSeeds=$3 out=$4
# The run folder's file of that name (a path below its asset folder), if any.
asset() { find "$game"/ -path "*/$1" -print -quit; }
rm -rf "$out"
mkdir -p "$out"/{settings_file,rank_file,picture,sound,key_script,replay_file,board_submission,board_http}

# Pictures: the small ones whole, each behind the four bytes that choose the
# strip cutting (columns, rows, cell width, cell height).
i=0
for name in ball.png cursor.png block1.png detail_num_mini.png paddle/01.png line.jpg mask.png; do
  file=$(asset "$name")
  [ -f "$file" ] || continue
  { printf '\x03\x01\x0d\x0d'; cat "$file"; } > "$out/picture/seed$i"
  i=$((i + 1))
done

# Sounds: the effects whole; music only its first pages (headers and some
# audio), as the tracks are far larger than a fuzzer input should be.
for name in select.wav pon.wav; do
  file=$(asset "$name")
  [ -f "$file" ] && cp "$file" "$out/sound/$name"
done
music=$(asset result3.ogg)
[ -n "$music" ] && head -c 12000 "$music" > "$out/sound/music-start.ogg"
# Chained Ogg files: sections of other channel counts and rates joined end to
# end, and the start of a generated track followed by one of them.
"$soundSeeds" "$out/sound"
[ -n "$music" ] && head -c 12000 "$music" | cat - "$out/sound/chain-low-high.ogg" > "$out/sound/chain-track.ogg"

# Data files and replays as the game stores them: a monkey run goes through
# the settings screen, whole games and the name entry many times.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
link_assets "$game" "$work"
for seed in 1 2 3; do
  rm -f "$work"/*.dat
  "$runner" --dir "$work" --frames 20000 --monkey "$seed" > /dev/null
  [ -f "$work/コンフィグ.dat" ] && cp "$work/コンフィグ.dat" "$out/settings_file/seed$seed"
  [ -f "$work/セーブデータ.dat" ] && cp "$work/セーブデータ.dat" "$out/rank_file/seed$seed"
  [ -f "$work/replays/last.replay" ] && cp "$work/replays/last.replay" "$out/replay_file/seed$seed"
done
# A whole scripted game, kept by the runner as any game is.
rm -rf "$work/replays"
printf '252 +enter\n253 -enter\n1700 +space\n1701 -space\n1750 +left\n' > "$work/start.keys"
"$runner" --dir "$work" --seed 1 --frames 2100 --keys "$work/start.keys" > /dev/null
[ -f "$work/replays/last.replay" ] && cp "$work/replays/last.replay" "$out/replay_file/start"

# Requests to the world board: each kept replay submitted, and reads of the API.
for replay in "$out"/replay_file/*; do
  { printf '/api/runs?name=r.v.k\n'; cat "$replay"; } > "$out/board_submission/$(basename "$replay")"
done
# A game that ends in its result, as the board ranks them.
rm -rf "$work/replays"
printf '252 +enter\n253 -enter\n1700 +space\n1701 -space\n2300 +q\n2400 -q\n' > "$work/short.keys"
"$runner" --dir "$work" --rules-only --frames 2450 --keys "$work/short.keys" > /dev/null
{ printf '/api/runs?name=a%%22b\n'; cat "$work/replays/last.replay"; } > "$out/board_submission/result"
# The same game through HTTP, as a connection's bytes behind the byte that
# sets how many come at a time (0: all there is room for): chunked, a chunk
# extension and a trailer, 7 bytes at a time; and with its length, in HTTP/1.0.
short="$work/replays/last.replay"
{ printf '\x07POST /api/runs?name=r.v.k HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n'
  printf '%x;part=1\r\n' "$(stat -c %s "$short")"; cat "$short"
  printf '\r\n0\r\nX-Checksum: 1\r\n\r\n'; } > "$out/board_http/chunked"
{ printf '\0POST /api/runs?name=a HTTP/1.0\r\nContent-Length: %d\r\n\r\n' "$(stat -c %s "$short")"
  cat "$short"; } > "$out/board_http/length"
printf '1/api/board?offset=0&limit=100\n' > "$out/board_submission/board"
printf '1/\n' > "$out/board_submission/page"
printf '1/api/names/r.v.k\n' > "$out/board_submission/name"
printf '1/play/music/one.ogg\n' > "$out/board_submission/play"
printf '/api/runs/%s/hide\n' "$(printf '%064d' 0)" > "$out/board_submission/hide"
# Reads, one after another on one connection, one of them a byte at a time;
# a hide with the admin token; a framing refused; chunk extensions and a trailer.
printf '\0GET /api/board?offset=0&limit=100 HTTP/1.1\r\nHost: x\r\n\r\nHEAD /play/ HTTP/1.1\r\nHost: x\r\n\r\nGET /api/names/r.v.k HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n' \
  > "$out/board_http/reads"
printf '\x01GET /play/music/one.ogg HTTP/1.1\r\nHost: x\r\nIf-None-Match: "x"\r\n\r\nGET / HTTP/1.1\r\nHost: x\r\n\r\n' \
  > "$out/board_http/bytes"
printf '\0POST /api/runs/%s/hide HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer fuzzing admin token\r\nContent-Length: 0\r\n\r\n' \
  "$(printf '%064d' 0)" > "$out/board_http/hide"
printf '\0POST /api/runs HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n1\r\nz\r\n0\r\n\r\n' \
  > "$out/board_http/framing"
printf '\x10GET /api/board HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3;a=b;c="d e"\r\nabc\r\n0;last\r\nX-A: 1\r\nX-B: 2\r\n\r\n' \
  > "$out/board_http/trailer"

# Key scripts in the forms the tests and the README use.
printf '252 +enter\n253 -enter\n1700 +space\n1701 -space\n' > "$out/key_script/start"
printf '# a comment\n10 +0x1c\n11 -0x1C\n12\t+left # trailing\n13 -28\n' > "$out/key_script/codes"
printf '1 +up\n1 +down\n2 -up\n2 -down\n3 +q\n3 +r\n4 +right\n' > "$out/key_script/keys"
