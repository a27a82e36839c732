"""What the board's script tests share about a replay file the game wrote."""
import hashlib


def canonical(body):
    """The replay as the board keeps it: the bits of the random source's first
    word that no draw reads (all but its top bit, once it was drawn) set to
    zero. The rest of a file the game wrote is already as the board writes it."""
    lines = body.split(b"\n")
    for index, line in enumerate(lines):
        if line.startswith(b"random "):
            words = line.split(b" ")
            if int(words[-1]) >= 1:
                words[1] = b"%d" % (int(words[1]) & 0x80000000)
            lines[index] = b" ".join(words)
    return b"\n".join(lines)


def run_id(body):
    """The id the board gives a game the game wrote."""
    return hashlib.sha256(canonical(body)).hexdigest()
