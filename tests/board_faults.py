#!/usr/bin/env python3
"""Nothing the board accepted is lost, whatever is killed when.

Submissions are sent by several clients at once while the board (and with it
its workers) or one of its workers is killed with SIGKILL at random moments
and started again, as systemd would. A client sends each file until the
board answers it (a dropped connection is sent again, and the same file is
the same run). When all are sent, the board runs on until no check waits;
then every submission answered 202 must be there, verified or rejected, and
every verified run on the board once.

  board_faults.py BOARD RUNNER WORK_DIR [SUBMISSIONS]
With TALVERA_TEST_POSTGRES set (tests/with_postgres.sh) the board runs on
that PostgreSQL, with its workers as three `talvera-board verify` processes
of their own beside an answering-only server; otherwise on SQLite with three
workers of its own.
"""
import atexit
import concurrent.futures
import hashlib
import http.client
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.request

from board_replays import run_id

# No wait in this test is for work to be done within a span of time: each
# gives up only when nothing has moved for this long.
STILL = 90

board, runner, work = sys.argv[1], sys.argv[2], sys.argv[3]
count = int(sys.argv[4]) if len(sys.argv) > 4 else 1000
postgres = os.environ.get("TALVERA_TEST_POSTGRES", "")
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
rng = random.Random(1)


def fail(message):
    """Ends the test at once, from any of its threads, and what it started with it."""
    print(f"board_faults: {message}", file=sys.stderr, flush=True)
    end_all()
    os._exit(1)


# The runs: real games, each its own file. A game is started, the ball
# launched at its own frame and the game quit at its own frame.
games = os.path.join(work, "games")
os.makedirs(games)
kinds = 50
files = []
for kind in range(kinds):
    folder = os.path.join(games, str(kind))
    os.makedirs(folder)
    launch, quit_at = 1700 + kind * 7, 2300 + kind * 11
    with open(os.path.join(folder, "k"), "w") as keys:
        keys.write(f"252 +enter\n253 -enter\n{launch} +space\n{launch + 1} -space\n{quit_at} +q\n{quit_at + 100} -q\n")
    subprocess.run([runner, "--rules-only", "--frames", str(quit_at + 200), "--keys", "k"], cwd=folder,
                   check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, SDL_VIDEODRIVER="dummy"))
    with open(os.path.join(folder, "replays", "last.replay"), "rb") as replay:
        files.append(replay.read())
# More files than games: the same game with another claim is another file,
# and a claim the game does not reach is rejected when checked.
bodies = []
for i in range(count):
    text = files[i % kinds]
    if i >= kinds:
        text = re.sub(rb"claim score (\d+)", lambda m: b"claim score %d" % (int(m.group(1)) + i), text, count=1)
    bodies.append(text)
names = [f"f{i:04d}" for i in range(count)]  # each run under a name of its own: no keys to keep



# The board, started again whenever it is killed.
data = os.path.join(work, "data")
store = ["--database", postgres] if postgres else ["--data", data]
lock = threading.Lock()
state = {"server": None, "url": None, "workers": []}


def end_all():
    """Whatever way the test ends, no board or worker of it outlives it."""
    for process in [state["server"], *state["workers"]]:
        if process is not None and process.poll() is None:
            process.kill()
            process.wait()


def start_board():
    out = open(os.path.join(work, "board.out"), "w+")
    workers = 0 if postgres else 3
    server = subprocess.Popen([board, *store, "--listen", "127.0.0.1:0", "--workers", str(workers),
                               "--lease-seconds", "3", "--rate", "1000000", "--queue", "100000",
                               "--queue-share", "100000"],
                              stdout=out, stderr=open(os.path.join(work, "board.err"), "a"))
    started = time.time()
    while time.time() - started < STILL:
        out.seek(0)
        match = re.search(r"serving (http://\S+) ", out.read())
        if match:
            return server, match.group(1)
        if server.poll() is not None:
            fail("the board did not start: " + open(os.path.join(work, "board.err")).read()[-2000:])
        time.sleep(0.05)
    server.kill()
    fail(f"the board did not say where it serves in {STILL} s")


def start_worker():
    return subprocess.Popen([board, "verify", "--lease-seconds", "3"],
                            env=dict(os.environ, TALVERA_BOARD_DATABASE=postgres),
                            stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "workers.err"), "a"))


def children(pid):
    """The processes `pid` started, from any of its threads."""
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as listing:
                found += [int(child) for child in listing.read().split()]
    except OSError:
        pass
    return found


atexit.register(end_all)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
signal.signal(signal.SIGINT, lambda *_: sys.exit(1))

server, url = start_board()
state["server"], state["url"] = server, url
if postgres:
    state["workers"] = [start_worker() for _ in range(3)]


def submit(i):
    """Sends file i until the board answers it; its id when it was taken."""
    last_answer = time.time()
    while time.time() - last_answer < STILL:
        with lock:
            url = state["url"]
        request = urllib.request.Request(f"{url}api/runs?name={names[i]}", data=bodies[i], method="POST")
        try:
            with urllib.request.urlopen(request, timeout=10) as response:
                answer = json.load(response)
                if response.status != 202:
                    fail(f"run {i}: {response.status}")
                if answer["id"] != run_id(bodies[i]):
                    fail(f"run {i}: answered with another id")
                return answer["id"]
        except urllib.error.HTTPError as refused:
            if refused.code in (503,):
                last_answer = time.time()
                time.sleep(0.2)
                continue
            fail(f"run {i}: {refused.code} {refused.read()[:200]}")
        except (urllib.error.URLError, ConnectionError, TimeoutError, OSError, http.client.HTTPException, ValueError):
            # The board is down, or was killed under this request (a cut-off
            # status line or body included): send it again.
            time.sleep(0.05)
    fail(f"run {i}: no answer from the board for {STILL} s")


kills = {"board": 0, "worker": 0}
sending = True


def killer():
    while sending:
        time.sleep(rng.uniform(0.05, 0.4))
        with lock:
            server = state["server"]
            if rng.random() < 0.5:
                # The board, and with it the workers it started.
                server.send_signal(signal.SIGKILL)
                server.wait()
                kills["board"] += 1
                state["server"], state["url"] = start_board()
            else:
                workers = [w.pid for w in state["workers"]] if postgres else children(server.pid)
                if workers:
                    victim = rng.choice(workers)
                    os.kill(victim, signal.SIGKILL)
                    kills["worker"] += 1
                    if postgres:
                        for index, worker in enumerate(state["workers"]):
                            if worker.pid == victim:
                                worker.wait()
                                state["workers"][index] = start_worker()


started = time.time()
thread = threading.Thread(target=killer)
thread.start()
with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
    ids = list(pool.map(submit, range(count)))
sending = False
thread.join()
sent = time.time() - started

# Every taken run is checked in the end: the checks are waited for while
# they go on, however slowly the machine makes them.
outcomes = {}
reasons = {}
waiting = list(ids)
checking = time.time()
last_progress = time.time()
while waiting:
    still = []
    for taken in waiting:
        try:
            with urllib.request.urlopen(f"{state['url']}api/runs/{taken}", timeout=30) as response:
                run = json.load(response)
        except urllib.error.HTTPError as missing:
            fail(f"a run answered 202 is gone: {taken} ({missing.code})")
        if run["status"] == "queued":
            still.append(taken)
        else:
            outcomes[taken] = run["status"]
            reasons[taken] = run["reason"]
    if len(still) < len(waiting):
        last_progress = time.time()
    elif time.time() - last_progress > STILL:
        fail(f"{len(still)} runs still wait for their checks, and none was checked in the last {STILL} s")
    waiting = still
    if waiting:
        time.sleep(0.5)
checked = time.time() - checking
verified = sorted(i for i, status in outcomes.items() if status == "verified")
listed = []
offset = 0
while True:
    with urllib.request.urlopen(f"{state['url']}api/board?offset={offset}&limit=100", timeout=10) as response:
        page = json.load(response)
    listed += [run["id"] for run in page["runs"]]
    offset += 100
    if offset >= page["total"]:
        break
if len(listed) != len(set(listed)):
    fail("a run is on the board twice")
if sorted(listed) != verified:
    fail(f"the board lists {len(listed)} runs, and {len(verified)} were verified")
if len(outcomes) != count:
    fail(f"{len(outcomes)} runs checked of {count}")
# Every verdict is the game's own: each real game verified, each forged claim
# rejected, unless its check was given up, which takes three claims ended by
# a dead worker (a killed board takes its three workers with it on SQLite).
GIVEN_UP = "the replay could not be played again"
given_up = sum(1 for reason in reasons.values() if reason == GIVEN_UP)
for i, taken in enumerate(ids):
    real = i < kinds
    if reasons[taken] == GIVEN_UP:
        continue
    if (outcomes[taken] == "verified") != real:
        fail(f"run {i} ({'a real game' if real else 'a forged claim'}) was {outcomes[taken]}: {reasons[taken]}")
deaths = kills["worker"] + (0 if postgres else 3 * kills["board"])
if given_up * 3 > deaths:
    fail(f"{given_up} checks were given up, and only {deaths} workers died under a check")
state["server"].send_signal(signal.SIGTERM)
state["server"].wait()
for worker in state["workers"]:
    worker.send_signal(signal.SIGTERM)
    worker.wait()
print(f"board_faults ({'PostgreSQL, 3 worker processes beside' if postgres else 'SQLite, 3 workers'}): "
      f"{count} submissions taken in {sent:.1f} s ({count / sent:.0f} a second) while the board was killed "
      f"{kills['board']} times and a worker {kills['worker']} times; all {count} checked ({len(verified)} verified, "
      f"{count - len(verified)} rejected, {given_up} of them given up as failed; the last of them {checked:.1f} s after the sending ended), none lost, "
      f"each verified run on the board once")
