#!/usr/bin/env python3
"""Figures of the world board under abusive clients, from the outside: the
board program started as a user would, clients on plain sockets from
loopback addresses of their own (127.0.0.N).

usage: board_http_figures.py BOARD_PROGRAM trailer|flood|descriptors

  trailer      the board's resident memory growth while 30 MB of trailer
               fields are sent on four connections
  flood        how long a second address waits to be answered while one
               address holds 1,100 connections (the board's limit on open
               files raised to 4096)
  descriptors  under a limit of 1,024 open files: the board's share of a core
               while it is out of descriptors with clients waiting, and how
               long a new client waits when the connections it holds are idle
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

PORT = 0  # the board's, once it serves
DATA = None


def start(program, files):
    """The board under a limit of `files` open files, with no workers."""
    global PORT, DATA
    DATA = tempfile.mkdtemp(prefix="board-figures-")
    command = f"ulimit -n {files} && exec {program} --listen 127.0.0.1:0 --data {DATA} --workers 0"
    board = subprocess.Popen(["bash", "-c", command], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             start_new_session=True)
    serving = re.search(r"http://127\.0\.0\.1:(\d+)/", board.stdout.readline().decode())
    if not serving:
        stop(board)
        sys.exit("the board did not start")
    PORT = int(serving.group(1))
    return board


def stop(board):
    os.killpg(board.pid, signal.SIGTERM)
    try:
        board.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(board.pid, signal.SIGKILL)
        board.wait()
    shutil.rmtree(DATA, ignore_errors=True)


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def connect(source="127.0.0.1", timeout=5.0):
    client = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    client.settimeout(timeout)
    client.bind((source, 0))
    client.connect(("127.0.0.1", PORT))
    return client


def served(source, timeout=2.0):
    """True when a request from `source` is answered."""
    try:
        client = connect(source, timeout)
        client.sendall(b"GET /api/board HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        answer = client.recv(64)
        client.close()
        return answer.startswith(b"HTTP/1.1 200")
    except OSError:
        return False


def trailer(program):
    board = start(program, 4096)
    try:
        time.sleep(0.5)
        before = rss_kib(board.pid)
        peak = [before]
        sent = [0]
        lock = threading.Lock()

        def send(share):
            client = connect()
            client.settimeout(30)
            field = b"".join(b"X-T%06d: v\r\n" % i for i in range(1000))
            try:
                client.sendall(b"GET /api/board HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nz\r\n0\r\n")
                done = 0
                while done < share:
                    client.sendall(field)
                    done += len(field)
                    with lock:
                        sent[0] += len(field)
            except OSError:
                pass
            client.close()

        threads = [threading.Thread(target=send, args=(30_000_000 // 4,)) for _ in range(4)]
        for thread in threads:
            thread.start()
        while any(thread.is_alive() for thread in threads):
            peak[0] = max(peak[0], rss_kib(board.pid))
            time.sleep(0.01)
        peak[0] = max(peak[0], rss_kib(board.pid))
        print(f"trailer: {sent[0] / 1e6:.1f} MB of trailer taken by the board; resident memory "
              f"{before / 1024:.1f} MB before, at most {peak[0] / 1024:.1f} MB after: "
              f"growth {(peak[0] - before) / 1024:.1f} MB")
    finally:
        stop(board)


def flood(program):
    board = start(program, 4096)
    try:
        held = []
        for _ in range(1100):
            try:
                held.append(connect())
            except OSError:
                break
        time.sleep(0.2)
        started = time.monotonic()
        tries = 0
        while not served("127.0.0.2"):
            tries += 1
            if time.monotonic() - started > 30:
                break
            time.sleep(0.05)
        waited = time.monotonic() - started
        print(f"flood: one address opened {len(held)} connections; a second address was answered after "
              f"{waited:.3f} s ({tries} refused tries before)")
        for client in held:
            client.close()
    finally:
        stop(board)


def descriptors(program):
    # Busy holders: every connection in the middle of a request, none idle.
    board = start(program, 1024)
    try:
        held = []
        for address in range(1, 45):
            for _ in range(30):
                try:
                    client = connect(f"127.0.0.{address}", 2)
                    client.sendall(b"GET /api/board HTTP/1.1\r\nHost: x\r\n")
                    held.append(client)
                except OSError:
                    pass
        time.sleep(1)
        cpu = cpu_seconds(board.pid)
        started = time.monotonic()
        time.sleep(5)
        share = (cpu_seconds(board.pid) - cpu) / (time.monotonic() - started)
        print(f"descriptors: {len(held)} connections in the middle of a request, more waiting to be accepted: "
              f"the board used {100 * share:.0f} % of a core over 5 s")
        for client in held:
            client.close()
    finally:
        stop(board)
    # Idle holders: each connection answered once and kept alive.
    board = start(program, 1024)
    try:
        # Opened until the board has no descriptor left for one more.
        held = []
        full = False
        for address in range(1, 45):
            for _ in range(30):
                client = connect(f"127.0.0.{address}", 2)
                try:
                    client.sendall(b"GET /api/nothing HTTP/1.1\r\nHost: x\r\n\r\n")
                    full = not client.recv(4096).startswith(b"HTTP/1.1 404")
                except OSError:
                    full = True
                if full:
                    client.close()
                    break
                held.append(client)
            if full:
                break
        started = time.monotonic()
        answered = served("127.0.0.99", 9)
        waited = time.monotonic() - started
        closed = 0
        for client in held:
            client.setblocking(False)
            try:
                closed += client.recv(1) == b""
            except OSError:
                pass
        print(f"descriptors: {len(held)} idle connections held; a new client was "
              f"{'answered' if answered else 'NOT answered'} after {waited:.3f} s; "
              f"{closed} of the held connections closed by the board")
        for client in held:
            client.close()
    finally:
        stop(board)


if __name__ == "__main__":
    {"trailer": trailer, "flood": flood, "descriptors": descriptors}[sys.argv[2]](sys.argv[1])
