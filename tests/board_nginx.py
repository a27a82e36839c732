#!/usr/bin/env python3
"""The board behind nginx, as it runs for the public.

A real nginx (Debian's) runs packaging/board/talvera-board.nginx.conf itself,
with only what a test machine needs changed (its ports, a self-signed
certificate, the name, the board's port; temporary files and logs in a
folder of the test's own): every limit stays as written. Behind it a board
on a free port, trusting nginx's X-Forwarded-For, with a rate of 2
submissions a minute per client.

Through nginx, over TLS: two clients from loopback addresses of their own
each get the board's own rate limit, whatever X-Forwarded-For they send.
Then the requests a hostile client sends: chunked bodies with a huge trailer
or thousands of small ones, Transfer-Encodings that are not plain "chunked",
bodies at and over the 256 KiB bound, a client trickling its header or
stalling in its body. Each is answered by nginx itself or reaches the board
as a plain request, and the board never holds a slow client's connection;
after each the board is alive and answers, through nginx and directly.

  board_nginx.py BOARD RUNNER NGINX_CONF WORK_DIR
"""
import grp
import hashlib
import http.client
import json
import os
import pwd
import re
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import time

import board_replays

board, runner, packaged, work = (os.path.abspath(path) for path in sys.argv[1:5])
NAME = "board.test"
# A bound on waiting for what should come at once (a busy machine may be slow);
# nginx's own time-outs are 10 s.
PATIENCE = 60.0
processes = []  # every process started, each in a group of its own
scratch = []  # folders outside WORK_DIR to remove on the way out


def fail(message):
    print(f"board_nginx: {message}", file=sys.stderr)
    raise SystemExit(1)


def start(command, **options):
    process = subprocess.Popen(command, start_new_session=True, **options)
    processes.append(process)
    return process


def end_all():
    for process in processes:
        if process.poll() is None:
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
    for process in processes:
        try:
            process.wait(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    for folder in scratch:
        shutil.rmtree(folder, ignore_errors=True)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def tail(path, size=1500):
    try:
        with open(path, errors="replace") as text:
            return text.read()[-size:]
    except OSError:
        return ""


# --- the board -----------------------------------------------------------

def start_board(data):
    out_path = os.path.join(work, "board.out")
    err_path = os.path.join(work, "board.err")
    process = start([board, "--listen", "127.0.0.1:0", "--data", data, "--workers", "0",
                     "--trusted-proxy", "127.0.0.1", "--rate", "2"],
                    stdout=open(out_path, "w"), stderr=open(err_path, "w"))
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        match = re.search(r"serving http://127\.0\.0\.1:(\d+)/", tail(out_path))
        if match:
            return process, int(match.group(1))
        if process.poll() is not None:
            fail("the board did not start: " + tail(err_path))
        time.sleep(0.05)
    fail("the board did not say where it serves")


# --- nginx with the packaged server blocks ---------------------------------

def server_blocks(tls_port, plain_port, board_port, certificate, key):
    """The packaged configuration with a test machine's ports, name and
    certificate: each line named here must be there as many times as said,
    and every other line is kept as it is."""
    drop = "# (not on a test machine: IPv6 may be missing)"
    changes = {
        "listen 443 ssl http2;": (1, f"listen 127.0.0.1:{tls_port} ssl http2;"),
        "listen [::]:443 ssl http2;": (1, drop),
        "listen 80;": (1, f"listen 127.0.0.1:{plain_port};"),
        "listen [::]:80;": (1, drop),
        "server_name board.example.org;": (2, f"server_name {NAME};"),
        "ssl_certificate     /etc/letsencrypt/live/board.example.org/fullchain.pem;":
            (1, f"ssl_certificate {certificate};"),
        "ssl_certificate_key /etc/letsencrypt/live/board.example.org/privkey.pem;": (1, f"ssl_certificate_key {key};"),
        "proxy_pass http://127.0.0.1:8080;": (2, f"proxy_pass http://127.0.0.1:{board_port};"),
    }
    seen = dict.fromkeys(changes, 0)
    lines = []
    with open(packaged) as conf:
        for line in conf:
            stripped = line.strip()
            if stripped in changes:
                seen[stripped] += 1
                line = line[:len(line) - len(line.lstrip())] + changes[stripped][1] + "\n"
            lines.append(line)
    for original, (count, _) in changes.items():
        if seen[original] != count:
            fail(f"{packaged} has '{original}' {seen[original]} times, not {count}: change this test with it")
    return "".join(lines)


def start_nginx(board_port):
    # Debian puts nginx in /usr/sbin, which a user's PATH may not hold.
    nginx = shutil.which("nginx", path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin")
    if nginx is None:
        fail("no nginx here (Debian's package nginx; scripts/setup.sh installs it)")
    prefix = os.path.join(work, "nginx")
    os.makedirs(os.path.join(prefix, "conf.d"))
    certificate, key = os.path.join(prefix, "board.crt"), os.path.join(prefix, "board.key")
    made = subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                           "-nodes", "-days", "2", "-subj", f"/CN={NAME}", "-addext", f"subjectAltName=DNS:{NAME}",
                           "-keyout", key, "-out", certificate], capture_output=True, text=True)
    if made.returncode != 0:
        fail("openssl made no certificate: " + made.stderr[-500:])
    tls.load_verify_locations(certificate)
    # nginx's workers write a large body to a temporary file. Run by root,
    # nginx runs them as nobody, who must reach that folder: it is made in
    # the system's temporary folder rather than under a build tree that
    # nobody may not be let into.
    temporary = tempfile.mkdtemp(prefix="talvera-board-nginx-")
    scratch.append(temporary)
    user = ""
    if os.geteuid() == 0:
        nobody = pwd.getpwnam("nobody")
        os.chmod(temporary, 0o711)
        user = f"user nobody {grp.getgrgid(nobody.pw_gid).gr_name};"
    for _ in range(5):
        # A free port may be taken by another test before nginx binds it:
        # then other ports are tried (nginx says so in its log).
        tls_port, plain_port = free_port(), free_port()
        with open(os.path.join(prefix, "conf.d", "talvera-board.conf"), "w") as conf:
            conf.write(server_blocks(tls_port, plain_port, board_port, certificate, key))
        with open(os.path.join(prefix, "nginx.conf"), "w") as conf:
            conf.write(f"""{user}
worker_processes 1;
pid {prefix}/nginx.pid;
error_log {prefix}/error.log info;
events {{ worker_connections 256; }}
http {{
    access_log {prefix}/access.log;
    client_body_temp_path {temporary}/body;
    proxy_temp_path {temporary}/proxy;
    fastcgi_temp_path {temporary}/fastcgi;
    uwsgi_temp_path {temporary}/uwsgi;
    scgi_temp_path {temporary}/scgi;
    include {prefix}/conf.d/talvera-board.conf;
}}
""")
        log = os.path.join(prefix, "nginx.err")
        process = start([nginx, "-p", prefix, "-c", os.path.join(prefix, "nginx.conf"), "-e", log,
                         "-g", "daemon off;"], stdout=subprocess.DEVNULL, stderr=open(log, "a"))
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            if process.poll() is not None:
                break
            try:
                socket.create_connection(("127.0.0.1", tls_port), timeout=PATIENCE).close()
                return process, tls_port, plain_port
            except ConnectionRefusedError:
                time.sleep(0.05)
        if process.poll() is None:
            fail("nginx did not come up: " + tail(log))
        if "Address already in use" not in tail(log):
            fail(f"nginx did not start (status {process.returncode}): " + tail(log))
    fail("nginx found no free port in 5 tries")


# --- clients ---------------------------------------------------------------

class Answer:
    def __init__(self, status, headers, body):
        self.status, self.headers, self.body = status, headers, body

    def from_board(self):
        """The board answers in JSON; nginx's own answers are HTML pages."""
        return self.headers.get("content-type", "").startswith("application/json")

    def json(self):
        return json.loads(self.body)

    def __str__(self):
        return f"{self.status} {self.headers.get('content-type', '')} {self.body[:120]!r}"


def parse(data):
    head, separator, body = data.partition(b"\r\n\r\n")
    lines = head.split(b"\r\n")
    if not separator or not lines[0].startswith(b"HTTP/1."):
        return None
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(b":")
        headers[name.decode().strip().lower()] = value.decode().strip()
    if headers.get("transfer-encoding") == "chunked":
        whole = b""
        while True:
            size, _, body = body.partition(b"\r\n")
            size = int(size.split(b";")[0], 16)
            if size == 0:
                break
            whole, body = whole + body[:size], body[size + 2:]
        body = whole
    elif "content-length" in headers:
        body = body[:int(headers["content-length"])]
    return Answer(int(lines[0].split()[1]), headers, body)


tls = ssl.create_default_context()


def connect(source, port):
    raw = socket.create_connection(("127.0.0.1", port), timeout=PATIENCE, source_address=(source, 0))
    return tls.wrap_socket(raw, server_hostname=NAME)


def read_to_end(connection):
    data = b""
    try:
        while True:
            piece = connection.recv(65536)
            if not piece:
                break
            data += piece
    except (ConnectionResetError, ssl.SSLError):
        pass  # what came before the reset is still the answer
    return data


def exchange(source, head, body=b""):
    """One request over TLS, sent whole; the answer, or None when nginx
    closed the connection without one."""
    with connect(source, nginx_port) as connection:
        try:
            connection.sendall(head + body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # nginx refused before the body ended; its answer may be in
        return parse(read_to_end(connection))


class ThroughNginx(http.client.HTTPSConnection):
    """HTTPS to nginx on the loopback, from a given address, as to NAME."""

    def __init__(self, source, port):
        super().__init__(NAME, port, timeout=PATIENCE)
        self.source = source

    def connect(self):
        self.sock = connect(self.source, self.port)


def request(method, target, body=None, headers=None, source="127.0.0.1", direct=False):
    """An ordinary request, through nginx from `source`, or to the board."""
    if direct:
        connection = http.client.HTTPConnection("127.0.0.1", board_port, timeout=PATIENCE)
    else:
        connection = ThroughNginx(source, nginx_port)
    try:
        connection.request(method, target, body=body, headers={"Host": NAME, **(headers or {})})
        response = connection.getresponse()
        return Answer(response.status, {k.lower(): v for k, v in response.getheaders()}, response.read())
    finally:
        connection.close()


HEALTH = "127.0.0.9"  # the source of the checks, with nginx's read limit to itself


def board_whole(after):
    if nginx_process.poll() is not None:
        fail(f"nginx ended (status {nginx_process.returncode}) after {after}: " +
             tail(os.path.join(work, "nginx", "nginx.err")))
    if board_process.poll() is not None:
        fail(f"the board ended (status {board_process.returncode}) after {after}: " +
             tail(os.path.join(work, "board.err")))
    for direct in (False, True):
        answer = request("GET", "/api/board", source=HEALTH, direct=direct)
        if answer.status != 200 or not answer.from_board() or "total" not in answer.json():
            fail(f"after {after}, GET /api/board {'directly' if direct else 'through nginx'}: {answer}")


def board_connections():
    """Connections the board holds open now (the kernel's own count)."""
    count = 0
    with open("/proc/net/tcp") as table:
        for row in table.readlines()[1:]:
            fields = row.split()
            if int(fields[1].split(":")[1], 16) == board_port and fields[3] == "01":  # ESTABLISHED
                count += 1
    return count


def settled(before):
    """Waits for the board to close the connections of what came before
    (each answered already), so that any it holds later is new."""
    deadline = time.monotonic() + PATIENCE
    while board_connections():
        if time.monotonic() > deadline:
            fail(f"the board still holds {board_connections()} connection(s) before {before}")
        time.sleep(0.05)


def no_board_connection(during):
    open_now = board_connections()
    if open_now:
        fail(f"the board holds {open_now} connection(s) during {during}: nginx passed it on unfinished")


# --- the cases ---------------------------------------------------------------

def post(target, headers):
    lines = [f"POST {target} HTTP/1.1", f"Host: {NAME}", "Connection: close", *headers]
    return ("\r\n".join(lines) + "\r\n\r\n").encode()


def chunked(body, trailer=b"", size=4096):
    pieces = [b"%x\r\n%s\r\n" % (len(body[i:i + size]), body[i:i + size]) for i in range(0, len(body), size)]
    return b"".join(pieces) + b"0\r\n" + trailer + b"\r\n"


def trickle(source, data, pause, during):
    """Sends `data` a byte at a time, `pause` seconds apart, checking each
    time that the board holds no connection; how many bytes went before nginx
    cut the client off (all of them when it did not)."""
    settled(during)
    with connect(source, nginx_port) as connection:
        for sent in range(len(data)):
            try:
                connection.sendall(data[sent:sent + 1])
            except (BrokenPipeError, ConnectionResetError):
                return sent
            no_board_connection(during)
            connection.settimeout(pause)
            try:
                connection.recv(65536)
            except TimeoutError:
                continue
            except (ConnectionResetError, ssl.SSLError):
                pass
            return sent + 1  # nginx answered or closed: the client is cut off
    return len(data)


def stall(source, data, during):
    """Sends `data`, then nothing, checking every second that the board holds
    no connection. Whether nginx gave up on the client, and its answer (None
    when it closed without one)."""
    settled(during)
    with connect(source, nginx_port) as connection:
        connection.sendall(data)
        connection.settimeout(1.0)
        deadline = time.monotonic() + PATIENCE
        received = b""
        while time.monotonic() < deadline:
            no_board_connection(during)
            try:
                piece = connection.recv(65536)
            except TimeoutError:
                continue
            except (ConnectionResetError, ssl.SSLError):
                piece = b""
            if not piece:
                return True, parse(received)
            received += piece
        return False, None


def main():
    global board_process, board_port, nginx_process, nginx_port
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    # Real games to submit: one game, and the same game claiming other scores.
    game = os.path.join(work, "game")
    os.makedirs(game)
    with open(os.path.join(game, "k"), "w") as keys:
        keys.write("252 +enter\n253 -enter\n1700 +space\n1701 -space\n2300 +q\n2400 -q\n")
    played = subprocess.run([runner, "--rules-only", "--frames", "2450", "--keys", "k"], cwd=game,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
    if played.returncode != 0:
        fail("the game did not run: " + played.stderr[-500:])
    with open(os.path.join(game, "replays", "last.replay"), "rb") as replay:
        played_file = replay.read()
    claims = iter(range(1, 1000))

    def replay_file(size=None):
        """Another file each time; padded with a comment to `size` bytes."""
        text = re.sub(rb"claim score (\d+)", lambda m: b"claim score %d" % (int(m.group(1)) + next(claims)),
                      played_file, count=1)
        return text if size is None else text + b"#" * (size - len(text))

    board_process, board_port = start_board(os.path.join(work, "data"))
    nginx_process, nginx_port, plain_port = start_nginx(board_port)
    board_whole("starting")

    def stored_intact(answer, sent, case):
        """A 202 from the board for `sent`, which came whole: a game is kept as
        the board writes it and named by that, a file that is no replay is
        named by its bytes as they came."""
        if answer is None or answer.status != 202 or not answer.from_board():
            fail(f"{case}: the board did not take the file: {answer}")
        run_id = answer.json()["id"]
        if answer.json()["status"] == "rejected":
            if run_id != hashlib.sha256(sent).hexdigest():
                fail(f"{case}: the board refused other bytes than were sent (id {run_id})")
            return
        if run_id != board_replays.run_id(sent):
            fail(f"{case}: the board took other bytes than were sent (id {run_id})")
        back = request("GET", f"/api/runs/{run_id}/replay", source=HEALTH)
        if back.status != 200 or back.body != board_replays.canonical(sent):
            fail(f"{case}: the file read back is not the one sent ({back.status}, {len(back.body)} bytes)")

    # The board's rate limit counts each client, not nginx: A's third
    # submission in the minute is refused by the board, B's first is taken.
    # What A says of itself in X-Forwarded-For changes nothing.
    a, b = "127.0.0.2", "127.0.0.3"
    for turn, source, forged, status in ((1, a, "10.0.0.1", 202), (2, a, "10.0.0.2", 202), (3, a, "10.0.0.3", 429),
                                         (1, b, None, 202)):
        sent = replay_file()
        answer = request("POST", f"/api/runs?name=r{turn}{source[-1]}", body=sent, source=source,
                         headers={"X-Forwarded-For": forged} if forged else {})
        who = f"submission {turn} from {source}"
        if status == 202:
            stored_intact(answer, sent, who)
        elif answer.status != 429 or not answer.from_board() or "error" not in answer.json():
            fail(f"{who} was to be refused 429 by the board, and was answered {answer}")
    board_whole("the rate limit")

    # Each case comes from an address of its own, so the board's rate limit
    # of 2 a minute is never what answers it. "taken": nginx passes the file
    # on as a plain request and the board takes it whole; a number: nginx
    # answers so itself (an HTML page, not the board's JSON).
    chunks = "Transfer-Encoding: chunked"
    big_trailer = b"X-Pad: " + b"a" * 65536 + b"\r\n"
    many_trailers = b"".join(b"X-T%d: v\r\n" % i for i in range(8000))
    bound = 256 * 1024
    cases = [
        # (case, headers, the file's size, the bytes sent for the file, answer)
        ("a chunked body with a 64 KiB trailer field", [chunks], None, lambda f: chunked(f, big_trailer), "taken"),
        ("a chunked body with 8000 small trailer fields", [chunks], None, lambda f: chunked(f, many_trailers),
         "taken"),
        ("Transfer-Encoding: chunked, identity", ["Transfer-Encoding: chunked, identity"], None, chunked, 501),
        ("Transfer-Encoding: xchunked with a Content-Length",
         ["Transfer-Encoding: xchunked", "Content-Length: {length}"], None, chunked, 501),
        ("Transfer-Encoding: gzip, chunked", ["Transfer-Encoding: gzip, chunked"], None, chunked, 501),
        ("Transfer-Encoding twice", [chunks, chunks], None, chunked, 400),
        ("Transfer-Encoding: chunked with a Content-Length", [chunks, "Content-Length: {length}"], None, chunked,
         400),
        ("a body of 256 KiB, the bound", ["Content-Length: {length}"], bound, lambda f: f, "taken"),
        ("a body of 256 KiB and a byte", ["Content-Length: {length}"], bound + 1, lambda f: f, 413),
        ("a chunked body of 256 KiB and a byte", [chunks], bound + 1, chunked, 413),
        ("a Content-Length of 10 MB, and no body", ["Content-Length: 10000000"], None, lambda f: b"", 413),
    ]
    for number, (case, headers, size, framing, expected) in enumerate(cases):
        sent = replay_file(size)
        wire = framing(sent)
        head = post(f"/api/runs?name=edge{number}", [line.format(length=len(wire)) for line in headers])
        answer = exchange(f"127.0.1.{number + 1}", head, wire)
        if expected == "taken":
            stored_intact(answer, sent, case)
        elif answer is None or answer.status != expected or answer.from_board():
            fail(f"{case}: nginx was to answer {expected} itself, and the answer was {answer}")
        board_whole(case)

    # A client trickling its header a byte a second: nginx gives up on it
    # (client_header_timeout) long before the header could end, and the
    # board never sees it.
    slow_head = post("/api/runs?name=slow", ["Content-Length: 10", "X-Slow: " + "s" * 60])
    trickled = trickle("127.0.2.1", slow_head, 1.0, "a trickled header")
    if trickled >= len(slow_head):
        fail(f"nginx let a client trickle its whole header, {trickled} bytes a second apart")
    board_whole("a trickled header")
    # A client that sends its header and part of its body, then nothing.
    ended, answer = stall("127.0.2.2", post("/api/runs?name=slow", ["Content-Length: 1000"]) + b"x" * 100,
                          "a stalled body")
    if not ended:
        fail(f"nginx held a stalled body for {PATIENCE:.0f} s")
    if answer is not None and (answer.status != 408 or answer.from_board()):
        fail(f"a stalled body was answered {answer}")
    board_whole("a stalled body")

    # The plain-HTTP server only sends the client to TLS.
    with socket.create_connection(("127.0.0.1", plain_port), timeout=PATIENCE) as plain:
        plain.sendall(f"GET /api/board HTTP/1.1\r\nHost: {NAME}\r\nConnection: close\r\n\r\n".encode())
        moved = parse(read_to_end(plain))
    if moved is None or moved.status != 301 or moved.headers.get("location") != f"https://{NAME}/api/board":
        fail(f"plain HTTP was answered {moved}")

    print(f"board_nginx: {len(cases)} framing cases, a header trickled ({trickled} bytes before nginx cut it "
          "off) and a stalled body through nginx; the board behind it stayed whole, and its rate limit "
          "counted each client")


def stop(signal_number, frame):
    raise SystemExit(f"board_nginx: stopped by signal {signal_number}")


signal.signal(signal.SIGTERM, stop)
signal.signal(signal.SIGHUP, stop)
try:
    main()
except (OSError, ValueError, KeyError, http.client.HTTPException) as error:
    fail(f"{type(error).__name__}: {error}")
finally:
    end_all()
