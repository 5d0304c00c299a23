#!/usr/bin/env python3
"""Checks our archiver libraries as the mail client's module loads them.

    check-arclib-dlls.py --windows BIN-DIR   the i686 DLLs of the release
    check-arclib-dlls.py --linux BIN-DIR     the Linux shared objects

Both compare each library's exports with arclib/exports.list, the entries
each library exports on every system: the Linux run (a CTest) keeps the
list honest, the Windows run holds the DLLs to it. For each i686 DLL the
Windows run also checks, with objdump (nothing 32-bit runs on this
machine): a 32-bit x86 DLL; nothing exported but the list's entries (none
of libarchive, zlib, bzip2 or libdeflate); imports from system DLLs only,
none of the MinGW runtime DLLs or zlib1.dll; and that every entry returns
with "ret N", N four bytes per argument as the entry is declared in the
sources (every argument is 32 bits wide on i686). The link maps the build
writes (BIN-DIR/../maps/<library>.map) say where functions start, so that
an entry ending in a jump to another function is followed there."""
import pathlib
import re
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(root / "scripts"))
import pe_code  # noqa: E402

SYSTEM = {"KERNEL32.DLL", "USER32.DLL", "ADVAPI32.DLL", "MSVCRT.DLL", "BCRYPT.DLL", "SHELL32.DLL", "OLE32.DLL",
          "WS2_32.DLL", "CRYPT32.DLL", "UCRTBASE.DLL"}
RUNTIME = re.compile(r"^(LIBSTDC\+\+|LIBGCC_S|LIBWINPTHREAD|ZLIB1|LIBZ|LIBBZ2|LIBARCHIVE|LIBDEFLATE)", re.I)


def listed():
    """library file -> sorted entries, from arclib/exports.list."""
    libraries = {}
    for line in (root / "arclib/exports.list").read_text().splitlines():
        line = line.split("#", 1)[0].split()
        if line:
            libraries.setdefault(line[0], []).append(line[1])
    return {name: sorted(entries) for name, entries in libraries.items()}


def declared_argument_bytes():
    """entry -> bytes of its arguments on i686, from the VXAPI ... WINAPI
    definitions in arclib (macro entries as '##Suffix')."""
    found = {}
    for source in sorted((root / "arclib").rglob("*.[hc]*")):
        text = source.read_text(encoding="utf-8", errors="replace")
        for name, arguments in re.findall(r"VXAPI\s+[\w\s\*]+?\s+WINAPI\s+([\w#]+)\s*\(([^)]*)\)", text):
            arguments = [a.strip() for a in arguments.split(",") if a.strip() and a.strip() != "void"]
            for a in arguments:
                if "*" not in a and re.search(r"\b(int64_t|uint64_t|LONGLONG|ULONGLONG|double|long long)\b", a):
                    sys.exit(f"check-arclib-dlls: {source}: {name} takes {a!r} by value, 8 bytes on i686")
            key = name.split("##", 1)[1] if "##" in name else name
            found["##" + key if "##" in name else key] = 4 * len(arguments)
    return found


COMMAND_ENTRIES = ("Unlha", "Zip", "UnZip", "Cab", "Tar", "Unarj", "Unrar")


def family_mismatches(declared):
    """Where our definitions take other arguments than the entry types the
    module calls them through (src/archives/ArchiverDll.h): TArcCommandProc
    for the command entries, TArcXProc for the entries ##X, TXProc for X."""
    header = (root / "src/archives/ArchiverDll.h").read_text(encoding="utf-8")
    bad = []
    for kind, arguments in re.findall(r"typedef\s+\w+\s*\(\s*WINAPI\s*\*\s*T(\w+)Proc\s*\)\s*\(([^)]*)\)", header):
        count = 4 * len([a for a in arguments.split(",") if a.strip() and a.strip() != "void"])
        if kind == "ArcCommand":
            ours = [n for n in COMMAND_ENTRIES if n in declared]
        elif kind.startswith("Arc"):
            ours = ["##" + kind[3:]]
        else:
            ours = [kind]
        for name in ours:
            if name not in declared:
                bad.append(f"no VXAPI WINAPI definition of {name} (T{kind}Proc) in arclib")
            elif declared[name] != count:
                bad.append(f"{name} takes {declared[name]} bytes of arguments, T{kind}Proc {count}")
    return bad


def argument_bytes(entry, declared):
    if entry in declared:
        return declared[entry]
    suffixes = [k for k in declared if k.startswith("##") and entry.endswith(k[2:]) and len(entry) > len(k) - 2]
    if not suffixes:
        return None
    return declared[max(suffixes, key=len)]


def check_linux(bin_dir, libraries, problems):
    for name, entries in libraries.items():
        so = bin_dir / name
        if not so.exists():
            problems.append(f"{so} is missing")
            continue
        symbols = subprocess.run(["nm", "-D", "--defined-only", str(so)], capture_output=True, text=True,
                                 check=True).stdout
        # The C functions (the C++ standard library's template instances
        # that the toolchain leaves visible are not entries).
        exported = sorted(re.findall(r"^\S+ T ([A-Za-z]\w*)$", symbols, re.M))
        if exported != entries:
            problems.append(f"{name}: Linux exports {exported}, arclib/exports.list says {entries}")


def check_windows(bin_dir, libraries, problems):
    declared = declared_argument_bytes()
    problems += family_mismatches(declared)
    for name, entries in libraries.items():
        dll = bin_dir / name
        if not dll.exists():
            problems.append(f"{dll} is missing")
            continue
        dump = pe_code.headers(str(dll))
        if "file format pei-i386" not in dump or not re.search(r"^Characteristics .*\n(?:\s+.*\n)*?\s+DLL$", dump, re.M):
            problems.append(f"{name}: not a 32-bit x86 DLL")
            continue
        exports = pe_code.exports(dump)
        if sorted(exports) != entries:
            extra = sorted(set(exports) - set(entries))
            missing = sorted(set(entries) - set(exports))
            problems.append(f"{name}: exports differ from arclib/exports.list: extra {extra}, missing {missing}")
        for imported in pe_code.imports(dump):
            if RUNTIME.match(imported):
                problems.append(f"{name}: needs {imported} beside it")
            elif imported not in SYSTEM:
                problems.append(f"{name}: imports {imported}, which is not a system DLL")
        link_map = bin_dir.parent / "maps" / f"{name}.map"
        if not link_map.exists():
            problems.append(f"{name}: no link map {link_map} (it is written when the library is linked)")
            continue
        functions = pe_code.map_functions(str(link_map))
        code = pe_code.Code(str(dll))
        for entry in entries:
            if entry not in exports:
                continue
            want = argument_bytes(entry, declared)
            got = code.returns(exports[entry], functions)
            if want is None:
                problems.append(f"{name}: {entry} has no VXAPI WINAPI definition in arclib")
            elif got is None:
                problems.append(f"{name}: {entry}: no instruction at {exports[entry]:#x}")
            elif not got or any(n != want for n in got):
                problems.append(f"{name}: {entry} returns with ret {got}, expected ret {want}")
        print(f"check-arclib-dlls: {name}: i386 DLL, {len(exports)} entries, imports {' '.join(pe_code.imports(dump))}, "
              f"{dll.stat().st_size} bytes")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("--windows", "--linux"):
        sys.exit(__doc__)
    bin_dir = pathlib.Path(sys.argv[2])
    libraries = listed()
    problems = []
    (check_windows if sys.argv[1] == "--windows" else check_linux)(bin_dir, libraries, problems)
    for p in problems:
        print("check-arclib-dlls:", p, file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"check-arclib-dlls: {len(libraries)} libraries in {bin_dir} export what arclib/exports.list says"
          + (", stdcall cleanup as declared, system imports only" if sys.argv[1] == "--windows" else ""))


main()
