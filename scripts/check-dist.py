#!/usr/bin/env python3
"""Checks the release package: exactly VxArc.dll, readme.txt and our
archiver libraries (those arclib/exports.list names) and self-extractor
stubs in archivers/, the licence notices of the code linked into them
(dist/licenses.list) in licenses/, each the Debian copyright file as CR LF
text; each file in archivers/ byte for byte the build's (beside VxArc.dll
in its bin folder), each library a 32-bit x86 (PE32, i386) DLL, each stub a
32-bit x86 GUI program of at most 128 KiB; the readme code page
932 text with CR LF line ends that names every archiver library and stub
file the plug-in uses, explains every user message of the module
(scripts/module-messages.py), has a section on the libraries in archivers/
that names each of them, each stub and the folder, and says what the
recipient of a self-extracting file sees and how a script runs it.

    check-dist.py PACKAGE.zip BUILT-VxArc.dll SOURCE-TREE"""
import pathlib
import re
import struct
import subprocess
import sys
import zipfile

package, dll, root = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
problems = []

libraries = []
for line in (root / "arclib/exports.list").read_text().splitlines():
    fields = line.split("#", 1)[0].split()
    if fields and fields[0] not in libraries:
        libraries.append(fields[0])
if not libraries:
    problems.append("arclib/exports.list names no library")
STUBS = ["sfx32gui.dat", "lhasfx.dat", "cabsfx.dat", "kmtarsef.exe"]
STUB_LIMIT = 128 * 1024


def pe32_i386_dll(data):
    """Whether data is a PE32 (not PE32+) image for i386 marked as a DLL."""
    if len(data) < 0x40 or data[:2] != b"MZ":
        return False
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if len(data) < pe + 26 or data[pe:pe + 4] != b"PE\0\0":
        return False
    machine, _, _, _, _, _, characteristics = struct.unpack_from("<HHIIIHH", data, pe + 4)
    magic = struct.unpack_from("<H", data, pe + 24)[0]
    return machine == 0x14C and magic == 0x10B and characteristics & 0x2000 != 0


def pe32_i386_gui_program(data):
    """Whether data is a PE32 image for i386, no DLL, of the GUI subsystem."""
    if len(data) < 0x40 or data[:2] != b"MZ":
        return False
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if len(data) < pe + 24 + 70 or data[pe:pe + 4] != b"PE\0\0":
        return False
    machine, _, _, _, _, _, characteristics = struct.unpack_from("<HHIIIHH", data, pe + 4)
    magic, subsystem = struct.unpack_from("<H", data, pe + 24)[0], struct.unpack_from("<H", data, pe + 24 + 68)[0]
    return machine == 0x14C and magic == 0x10B and characteristics & 0x2000 == 0 and subsystem == 2


licenses = {}
for line in (root / "dist/licenses.list").read_text().splitlines():
    fields = line.split("#", 1)[0].split()
    if fields:
        licenses[fields[0]] = pathlib.Path("/usr/share/doc") / fields[1] / "copyright"

expected = sorted(["VxArc.dll", "readme.txt"] + [f"archivers/{name}" for name in libraries + STUBS]
                  + [f"licenses/{name}.txt" for name in licenses])
with zipfile.ZipFile(package) as z:
    names = sorted(z.namelist())
    if names != expected:
        problems.append(f"the package holds {names}, not exactly {expected}")
    module = z.read("VxArc.dll") if "VxArc.dll" in names else b""
    readme = z.read("readme.txt") if "readme.txt" in names else b""
    packed = {name: z.read(f"archivers/{name}") for name in libraries if f"archivers/{name}" in names}
    stubs = {name: z.read(f"archivers/{name}") for name in STUBS if f"archivers/{name}" in names}
    notices = {name: z.read(f"licenses/{name}.txt") for name in licenses if f"licenses/{name}.txt" in names}

for name, data in notices.items():
    if data != licenses[name].read_bytes().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"):
        problems.append(f"licenses/{name}.txt is not {licenses[name]} with CR LF line ends")

if module != dll.read_bytes():
    problems.append(f"VxArc.dll differs from {dll}")
for name, data in packed.items():
    built = dll.parent / name
    if not built.exists() or data != built.read_bytes():
        problems.append(f"archivers/{name} differs from {built}")
    if not pe32_i386_dll(data):
        problems.append(f"archivers/{name} is not a 32-bit x86 (PE32, i386) DLL")
for name, data in stubs.items():
    built = dll.parent / name
    if not built.exists() or data != built.read_bytes():
        problems.append(f"archivers/{name} differs from {built}")
    if not pe32_i386_gui_program(data):
        problems.append(f"archivers/{name} is not a 32-bit x86 (PE32, i386) GUI program")
    if len(data) > STUB_LIMIT:
        problems.append(f"archivers/{name} is {len(data)} bytes, more than {STUB_LIMIT}")

try:
    text = readme.decode("cp932")
except UnicodeDecodeError as e:
    problems.append(f"readme.txt is not code page 932 text: {e}")
    text = ""
if readme.count(b"\n") == 0 or readme.count(b"\r\n") != readme.count(b"\n") or readme.count(b"\r") != readme.count(b"\n"):
    problems.append("readme.txt does not end every line in CR LF")
if not readme.endswith(b"\r\n"):
    problems.append("readme.txt does not end with a line end")

# Library and stub files: the names the format back-ends the plug-in
# packs with (and its library check) load or look for.
sources = sorted((root / "src/forms").glob("*.cpp")) + [root / f"src/archivers/{u}.cpp" for u in ("LHA32", "ZIP32", "CAB32", "TAR32")]
files = []
for source in sources:
    for name in re.findall(r'"([A-Za-z0-9_]+\.(?:DLL|dll|dat|exe))"', source.read_text(encoding="utf-8")):
        if name not in files:
            files.append(name)
if not files:
    problems.append("no library names found in the sources")
messages = subprocess.run([sys.executable, str(root / "scripts/module-messages.py"), str(root)], check=True,
                          capture_output=True, text=True).stdout.split("\n")
for needed in files + [m for m in messages if m] + ["0.30", "VxArc.ini", "ArchiveType", "IsSfx", "ShowResult", "WarnSizeMB"]:
    if needed not in text:
        problems.append(f"readme.txt does not name {needed!r}")

# The section on the libraries the package carries: where they go, that the
# family's own may stay, and what each of ours does.
section = re.search(r"^■ 同梱の圧縮ライブラリ.*?(?=^■ |\Z)", text, re.M | re.S)
if not section:
    problems.append("readme.txt has no section \"■ 同梱の圧縮ライブラリ\"")
else:
    for needed in ["archivers", "Vordex.exe と同じフォルダ", "SysWOW64", "そのまま使え"] + libraries + STUBS:
        if needed not in section.group(0):
            problems.append(f"readme.txt's section on the bundled libraries does not name {needed!r}")

# What the recipient of a self-extracting file sees, and the scripted use.
recipient = re.search(r"^  自己解凍ファイルを受け取った人には.*?(?=^  \S|^■ |\Z)", text, re.M | re.S)
if not recipient:
    problems.append("readme.txt does not say what the recipient of a self-extracting file sees")
else:
    for needed in ["参照...", "解凍", "キャンセル", "すべてはい", "すべていいえ", "開く", "エラー", "-y", "/?", "--help",
                   "終了コード 0"]:
        if needed not in recipient.group(0):
            problems.append(f"readme.txt's part on the recipient does not name {needed!r}")

if "licenses" not in text:
    problems.append("readme.txt does not say where the licence notices are (licenses)")

for p in problems:
    print("check-dist:", p, file=sys.stderr)
if problems:
    sys.exit(1)
print(f"check-dist: {package}: VxArc.dll, {len(packed)} i386 libraries and {len(stubs)} stubs in archivers/ as built, "
      f"{len(notices)} licence notices, readme.txt in code page 932 with CR LF, "
      f"{len(files)} library files and {len([m for m in messages if m])} messages named")
