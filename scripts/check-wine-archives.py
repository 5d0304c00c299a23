#!/usr/bin/env python3
"""Reads back, with the reference readers of the Linux side, the archives
that our x86_64 archiver DLLs made under Wine (tests/win32/ArclibTest.cpp,
case EveryFormatPacksTheJapaneseTreeIntoTheBuildTree), and compares every
name and byte with the tree they were made from.

    scripts/check-wine-archives.py BUILD_DIR

BUILD_DIR/winarc/src is the tree (written by the Wine program; its names
must be the ones below), BUILD_DIR/winarc/out the archives. Exit status 1
on any difference, a reader's failure or a missing archive or tool.
"""
import os
import shutil
import subprocess
import sys
import tempfile

# The tree's names, as the Wine program writes them (UTF-8 here).
EXPECTED_NAMES = sorted([
    "readme.txt",
    "日本語フォルダ/表計算.csv",
    "日本語フォルダ/ソース/予定表.txt",
    "日本語フォルダ/ソース/空.dat",
    "data/[draft] ノート.txt",
    "data/random.bin",
    "data/大きいログ.log",
])

UTF8 = {"LC_ALL": "C.UTF-8"}

# Archive, reader, command (ARC, DIR), whether the reader writes the names
# as stored (LHA: code page 932 bytes).
READERS = [
    ("a.lzh", "lhasa", ["lha", "xq", "ARC"], "cwd", True),
    ("a.zip", "unzip", ["unzip", "-q", "ARC", "-d", "DIR"], None, False),
    ("a.zip", "7zz", ["7zz", "x", "-bd", "-y", "-oDIR", "ARC"], None, False),
    ("a.cab", "cabextract", ["cabextract", "-q", "-d", "DIR", "ARC"], None, False),
    ("a.tgz", "GNU tar", ["tar", "-xzf", "ARC", "-C", "DIR"], None, False),
    ("a.tgz", "bsdtar", ["bsdtar", "-xf", "ARC", "-C", "DIR"], None, False),
    ("a.tar.bz2", "GNU tar", ["tar", "-xjf", "ARC", "-C", "DIR"], None, False),
    ("a.tar.bz2", "bsdtar", ["bsdtar", "-xf", "ARC", "-C", "DIR"], None, False),
]


def read_tree(root):
    """Relative name (bytes, '/') -> content, files only."""
    tree = {}
    root_b = os.fsencode(root)
    for folder, _, files in os.walk(root_b):
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                tree[os.path.relpath(path, root_b)] = f.read()
    return tree


def show(name):
    return name.decode("utf-8", "backslashreplace")


def main():
    # Absolute: a reader that writes into its working folder runs there.
    build = os.path.abspath(sys.argv[1])
    src = os.path.join(build, "winarc", "src")
    out = os.path.join(build, "winarc", "out")
    failures = []
    source = read_tree(src)
    names = sorted(show(n) for n in source)
    if names != EXPECTED_NAMES:
        failures.append(f"the tree {src} holds {names}, not {EXPECTED_NAMES}")
    for archive, reader, command, cwd, cp932_names in READERS:
        what = f"{archive} by {reader}"
        path = os.path.join(out, archive)
        if not os.path.isfile(path):
            failures.append(f"{what}: {path} is missing")
            continue
        if shutil.which(command[0]) is None:
            failures.append(f"{what}: {command[0]} is not installed")
            continue
        with tempfile.TemporaryDirectory(prefix="vxarc-check-") as into:
            argv = [a.replace("ARC", path).replace("DIR", into) for a in command]
            run = subprocess.run(argv, cwd=into if cwd else None, env={**os.environ, **UTF8},
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
            if run.returncode != 0:
                failures.append(f"{what}: exit status {run.returncode}\n{run.stdout.decode(errors='replace')}")
                continue
            got = read_tree(into)
            expected = {}
            for name, content in source.items():
                key = name.decode("utf-8").encode("cp932") if cp932_names else name
                expected[key] = content
            problems = []
            for name in sorted(set(expected) | set(got)):
                if name not in got:
                    problems.append(f"missing {show(name)}")
                elif name not in expected:
                    problems.append(f"unexpected {show(name)}")
                elif got[name] != expected[name]:
                    problems.append(f"{show(name)} differs ({len(got[name])} bytes, {len(expected[name])} expected)")
            if problems:
                failures.append(f"{what}: " + "; ".join(problems))
            else:
                print(f"check-wine-archives: {what}: {len(got)} files, every name and byte")
    for failure in failures:
        print(f"check-wine-archives: FAILED: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
