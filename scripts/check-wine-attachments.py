#!/usr/bin/env python3
"""Reads back the archives that VxArc.dll attached under Wine with our real
Windows libraries (tests/win32/RealArchiverTest.cpp saves each as
<case><extension> beside <case>.members, which names the kind of archive and
its members) with the reference readers of
Linux, and checks that every member comes back with its name and every byte,
and nothing else.

    scripts/check-wine-attachments.py BUILD_DIR/wine-attachments

A member listed as "member-utf8" has a name that code page 932 cannot
hold: it must come back as that UTF-8 name exactly.

Names in an archive are UTF-8 or code page 932, as its format keeps them;
a reader writes them as it finds them, or (cabextract, for a name without
the UTF-8 mark) as ISO-8859-1 turned into UTF-8. Each of these spellings of
the expected name counts, but only one file per member.
"""
import os
import subprocess
import sys
import tempfile

# The readers of each extension: (label, command), the archive as {a} and
# the empty output folder as {o}.
READERS = {
    ".lzh": [("lhasa", ["lhasa", "xq2", "{a}"])],
    ".zip": [("unzip", ["unzip", "-q", "{a}", "-d", "{o}"]), ("7zz", ["7zz", "x", "-bd", "-y", "-o{o}", "{a}"])],
    ".cab": [("cabextract", ["cabextract", "-q", "-d", "{o}", "{a}"])],
    ".tgz": [("GNU tar", ["tar", "-xzf", "{a}", "-C", "{o}"]), ("bsdtar", ["bsdtar", "-xf", "{a}", "-C", "{o}"])],
    ".bz2": [("GNU tar", ["tar", "-xjf", "{a}", "-C", "{o}"]), ("bsdtar", ["bsdtar", "-xf", "{a}", "-C", "{o}"])],
}


def read_list(path):
    """The kind of archive (an extension) and its members, name -> bytes."""
    kind, members = None, {}
    with open(path, encoding="ascii") as f:
        for line in f:
            words = line.rstrip("\n").split(" ")
            if words[0] == "format" and len(words) == 2:
                kind = words[1]
            elif words[0] in ("member", "member-utf8") and len(words) == 3:
                encoding = "utf-8" if words[0] == "member-utf8" else "cp932"
                members[(bytes.fromhex(words[1]), encoding)] = bytes.fromhex(words[2])
            else:
                raise ValueError(f"{path}: unexpected line {line!r}")
    return kind, members


def spellings(name, encoding):
    if encoding == "utf-8":
        return {name}
    cp932_name = name
    text = cp932_name.decode("cp932")
    return {cp932_name, text.encode("utf-8"), cp932_name.decode("latin-1").encode("utf-8")}


def extracted_files(folder):
    found = {}
    for top, _dirs, files in os.walk(os.fsencode(folder)):
        for name in files:
            full = os.path.join(top, name)
            found[os.path.relpath(full, os.fsencode(folder))] = full
    return found


def check(archive, members, label, command):
    """Problems found when this reader reads the archive (empty: all well)."""
    with tempfile.TemporaryDirectory(prefix="vx-wine-check-") as out:
        argv = [a.format(a=os.path.abspath(archive), o=out) for a in command]
        # A UTF-8 locale, so that the readers write UTF-8 names as they are.
        env = dict(os.environ, LC_ALL="C.UTF-8")
        run = subprocess.run(argv, cwd=out, stdin=subprocess.DEVNULL, capture_output=True, timeout=300, env=env)
        if run.returncode != 0:
            return [f"{label} exited with {run.returncode}: {(run.stdout + run.stderr).decode(errors='replace').strip()}"]
        problems = []
        found = extracted_files(out)
        for (name, encoding), content in members.items():
            shown = name.decode(encoding)
            hits = [f for f in found if f in spellings(name, encoding)]
            if len(hits) != 1:
                problems.append(f"{shown}: {len(hits)} files of this name")
                continue
            with open(found[hits[0]], "rb") as f:
                data = f.read()
            if data != content:
                problems.append(f"{shown}: other bytes than packed ({len(data)} read, {len(content)} packed)")
            del found[hits[0]]
        for extra in found:
            problems.append(f"{extra!r}: a file that was not packed")
        return problems


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check-wine-attachments.py BUILD_DIR/wine-attachments")
    folder = sys.argv[1]
    lists = sorted(n for n in os.listdir(folder) if n.endswith(".members")) if os.path.isdir(folder) else []
    if not lists:
        print(f"check-wine-attachments: no attachments in {folder}: did the Wine run save none?")
        return 1
    passed = failed = 0
    for list_name in lists:
        case = list_name[: -len(".members")]
        archives = [n for n in os.listdir(folder) if n.startswith(case + ".") and n != list_name]
        kind, members = read_list(os.path.join(folder, list_name))
        if len(archives) != 1 or kind not in READERS:
            print(f"FAIL {case}: no archive of a known kind ({kind}) beside {list_name}: {archives}")
            failed += 1
            continue
        archive = os.path.join(folder, archives[0])
        for label, command in READERS[kind]:
            problems = check(archive, members, label, command)
            if problems:
                failed += 1
                print(f"FAIL {archives[0]} read by {label}:")
                for p in problems:
                    print(f"  {p}")
            else:
                passed += 1
                print(f"ok   {archives[0]} read by {label}: {len(members)} members")
    print(f"check-wine-attachments: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
