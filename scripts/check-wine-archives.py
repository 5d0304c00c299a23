#!/usr/bin/env python3
"""Reads back, with the reference readers of the Linux side, the archives
that our x86_64 archiver DLLs made under Wine (tests/win32/ArclibTest.cpp,
case EveryFormatPacksTheJapaneseTreeIntoTheBuildTree), and compares every
name and byte with the tree they were made from; and the attributes of
the files of case ReadOnlyAndHiddenFilesArePackedAndExtractedWithTheirAttributes
as zipinfo, 7zz, lhasa and cabextract show them.

    scripts/check-wine-archives.py BUILD_DIR

BUILD_DIR/winarc/src is the tree (written by the Wine program; its names
must be the ones below), BUILD_DIR/winarc/out the archives;
BUILD_DIR/winarc/attributes/out the archives of the attribute case. Exit
status 1 on any difference, a reader's failure or a missing archive or tool.
"""
import os
import shutil
import struct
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


# The files of the attribute case with what the readers must show: zipinfo's
# attribute column (host "fat": made by MS-DOS), 7zz's attributes of the ZIP
# and the cabinet member, lhasa's permissions, the attribute byte of the
# LHA header (OS id "M"). Read-only files are read-only once extracted by
# lhasa, unzip and cabextract.
ATTRIBUTES = {
    "plain.txt": ("-rw-a--", "A", "-rw-r--r--", 0x20),
    "readonly.txt": ("-r--a--", "RA", "-r--r--r--", 0x21),
    "hidden.txt": ("-rw-ah-", "HA", "-rw-r--r--", 0x22),
    "system.txt": ("-r--ahs", "RHSA", "-r--r--r--", 0x27),
}


def run(argv, cwd=None):
    """The output of a reader; raises on a failure."""
    done = subprocess.run(argv, cwd=cwd, env={**os.environ, **UTF8}, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=300)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)}: exit status {done.returncode}\n{done.stdout.decode(errors='replace')}")
    return done.stdout.decode(errors="replace")


def listing_columns(text):
    """Last word of each listing line (the name) -> its words."""
    return {words[-1]: words for words in (line.split() for line in text.splitlines()) if len(words) > 2}


def seven_zip_attributes(archive):
    attributes, path = {}, None
    for line in run(["7zz", "l", "-slt", archive]).splitlines():
        if line.startswith("Path = "):
            path = line[7:]
        elif line.startswith("Attributes = "):
            attributes[path] = line[13:]
    return attributes


def lha_headers(archive):
    """Name -> (OS id, attribute byte) of each level-2 header."""
    data = open(archive, "rb").read()
    headers, at = {}, 0
    while at + 26 <= len(data) and data[at] != 0:
        size, packed = struct.unpack_from("<H", data, at)[0], struct.unpack_from("<I", data, at + 7)[0]
        if data[at + 20] != 2:
            raise RuntimeError(f"{archive}: a header of level {data[at + 20]}, not 2")
        name, attribute, ext = None, None, at + 24
        next_size = struct.unpack_from("<H", data, ext)[0]
        ext += 2
        while next_size:
            kind, body = data[ext], data[ext + 1:ext + next_size - 2]
            if kind == 0x01:
                name = body.decode("cp932")
            elif kind == 0x40:
                attribute = body[0]
            ext += next_size
            next_size = struct.unpack_from("<H", data, ext - 2)[0]
        headers[name] = (chr(data[at + 23]), attribute)
        at += size + packed
    return headers


def read_only_after(command, archive, names):
    """The names a reader extracted without write bits."""
    with tempfile.TemporaryDirectory(prefix="vxarc-attr-") as into:
        run([a.replace("ARC", archive).replace("DIR", into) for a in command], cwd=into)
        return {n for n in names if not os.stat(os.path.join(into, n)).st_mode & 0o200}


def check_attributes(build):
    out = os.path.join(build, "winarc", "attributes", "out")
    failures = []
    read_only = {n for n, (_, _, _, byte) in ATTRIBUTES.items() if byte & 1}

    def expect(what, got, wanted):
        if got != wanted:
            failures.append(f"attributes: {what}: {got!r}, not {wanted!r}")

    try:
        zip_path, lzh_path, cab_path = (os.path.join(out, a) for a in ("a.zip", "a.lzh", "a.cab"))
        zipinfo = listing_columns(run(["zipinfo", zip_path]))
        seven_zip, seven_cab = seven_zip_attributes(zip_path), seven_zip_attributes(cab_path)
        lhasa = listing_columns(run(["lhasa", "v", lzh_path]))
        headers = lha_headers(lzh_path)
        for name, (column, seven, permissions, byte) in ATTRIBUTES.items():
            expect(f"zipinfo {name}", zipinfo.get(name, [None] * 3)[0:3:2], [column, "fat"])
            expect(f"7zz a.zip {name}", seven_zip.get(name), seven)
            expect(f"7zz a.cab {name}", seven_cab.get(name), seven)
            expect(f"lhasa {name}", lhasa.get(name, [None])[0], permissions)
            expect(f"the LHA header of {name}", headers.get(name), ("M", byte))
        for reader, archive, command in [
                ("lhasa", lzh_path, ["lhasa", "xq", "ARC"]),
                ("unzip", zip_path, ["unzip", "-q", "ARC", "-d", "DIR"]),
                ("cabextract", cab_path, ["cabextract", "-q", "-d", "DIR", "ARC"])]:
            expect(f"read-only after {reader}", read_only_after(command, archive, ATTRIBUTES), read_only)
    except (OSError, RuntimeError, subprocess.TimeoutExpired) as error:
        failures.append(f"attributes: {error}")
    if not failures:
        print(f"check-wine-archives: attributes of {len(ATTRIBUTES)} files as set, in zipinfo, 7zz, lhasa and cabextract")
    return failures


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
    failures += check_attributes(build)
    for failure in failures:
        print(f"check-wine-archives: FAILED: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
