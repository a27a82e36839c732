#!/usr/bin/env python3
"""The folders stand in floors; a file reaches only its own floor and those
below, and no two parts of the code need each other.

Reads what the compiler recorded of each object of the game's libraries and
programs (the .d files beside the objects: every header a source reached), so
the includes are the compiler's, not a reading of the source. Those records
show a header only through the sources that reach it, though: a header of the
ground that includes one of the rules, reached only by sources of the rules
and above, is in no record below the rules. So every file of the game's
folders is also read for its own includes, the files another system builds
among them.

  tests/layers.py BUILD_DIR SOURCE_DIR
"""
import collections
import pathlib
import re
import sys

# Bottom to top. A folder not listed (tools, tests, benchmarks) stands on top.
FLOORS = [
    ("the platform", ["platform"]),
    ("the ground", ["state"]),
    ("the rules", ["play", "text", "story", "records"]),
    ("the scenes", ["scenes"]),
    ("the program", ["shell"]),
]
FLOOR_OF = {folder: level for level, (_, folders) in enumerate(FLOORS) for folder in folders}


def folder_of(relative):
    return relative.parts[0] if len(relative.parts) > 1 else ""


def part_of(relative):
    """A part of the code: a header and its source, named without the ending.
    The platform's internal headers belong with the files that define them."""
    parts = [p for p in relative.with_suffix("").parts if p != "internal"]
    return "/".join(parts)


def reached(depfile, source_dir, generated_dir):
    """The project's files an object's source reached, the source first; a
    header the build generates counts as the folder it is generated for."""
    text = depfile.read_text(errors="replace").replace("\\\n", " ")
    _, _, files = text.partition(": ")
    found = []
    for word in files.split():
        path = pathlib.Path(word).resolve()
        for root in (generated_dir, source_dir):
            if path.is_relative_to(root):
                if root == source_dir and path.relative_to(root).parts[0].startswith("build"):
                    break  # a library a port's build keeps beside the game, not the game's own
                if root == generated_dir or not path.is_relative_to(generated_dir.parent):
                    found.append(path.relative_to(root))
                break
    return found


INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.MULTILINE)
CODE_ENDINGS = {".h", ".hpp", ".inc", ".c", ".cc", ".cpp"}


def own_includes(source_dir):
    """Each file of the game's folders, with the project's files it names in
    its own #include lines (every one, whichever system's branch it is in)."""
    top_folders = {p.name for p in source_dir.iterdir() if p.is_dir()}
    for folder in sorted(FLOOR_OF):
        for path in sorted((source_dir / folder).rglob("*")):
            if path.suffix not in CODE_ENDINGS or not path.is_file():
                continue
            included = []
            for name in INCLUDE.findall(path.read_text(errors="replace")):
                relative = pathlib.PurePosixPath(name)
                if len(relative.parts) > 1 and relative.parts[0] in top_folders:
                    included.append(pathlib.Path(relative))
            yield path.relative_to(source_dir), included


def current_depfiles(build_dir):
    """The dependency files of the objects the build has now; a build folder
    used for a while also keeps those of targets and sources long gone."""
    listing = build_dir / "CMakeFiles" / "TargetDirectories.txt"
    if not listing.exists():
        return []
    found = []
    for line in listing.read_text().split():
        target_dir = pathlib.Path(line)
        info = target_dir / "DependInfo.cmake"
        if not info.exists():
            continue
        for match in re.finditer(r'"[^"]+" "[^"]+" "gcc" "([^"]+)"', info.read_text()):
            depfile = build_dir / match.group(1)  # named from the build's top folder
            if depfile.exists():
                found.append(depfile)
    return sorted(found)


def main():
    build_dir, source_dir = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    generated_dir = build_dir / "generated"
    depfiles = current_depfiles(build_dir)
    problems = []
    needs = collections.defaultdict(set)
    seen = 0
    for depfile in depfiles:
        files = reached(depfile, source_dir, generated_dir)
        if not files or not (source_dir / files[0]).exists():
            continue  # an object of a source that has since moved
        source = files[0]
        floor = FLOOR_OF.get(folder_of(source))
        if floor is None:
            continue  # a tool or a test, on top of everything
        seen += 1
        for header in files[1:]:
            header_floor = FLOOR_OF.get(folder_of(header))
            if header_floor is None or header_floor > floor:
                problems.append(f"{source} ({FLOORS[floor][0]}) reaches up to {header}")
            if part_of(header) != part_of(source):
                needs[part_of(source)].add(part_of(header))
    if seen == 0:
        print(f"layers: no objects of the game under {build_dir}: build first", file=sys.stderr)
        return 2
    read = 0
    for path, included in own_includes(source_dir):
        read += 1
        floor = FLOOR_OF[folder_of(path)]
        for header in included:
            header_floor = FLOOR_OF.get(folder_of(header))
            if header_floor is None or header_floor > floor:
                problems.append(f"{path} ({FLOORS[floor][0]}) includes {header}")
            if part_of(header) != part_of(path):
                needs[part_of(path)].add(part_of(header))
    # Parts that need each other, directly or round a longer loop.
    index, low, stack, on_stack, loops = {}, {}, [], set(), []

    def visit(part):
        index[part] = low[part] = len(index)
        stack.append(part)
        on_stack.add(part)
        for other in sorted(needs.get(part, ())):
            if other not in index:
                visit(other)
                low[part] = min(low[part], low[other])
            elif other in on_stack:
                low[part] = min(low[part], index[other])
        if low[part] == index[part]:
            loop = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                loop.append(other)
                if other == part:
                    break
            if len(loop) > 1:
                loops.append(sorted(loop))

    sys.setrecursionlimit(10000)
    for part in sorted(needs):
        if part not in index:
            visit(part)
    for loop in loops:
        problems.append("these need each other: " + ", ".join(loop))
    for problem in problems:
        print("layers: " + problem, file=sys.stderr)
    if not problems:
        print(f"layers: {seen} sources and the own includes of {read} files, each on its floor, no loops")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
