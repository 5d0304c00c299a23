#!/usr/bin/env bash
# Checks the release VxArc.dll as the mail client sees it, with objdump: a
# 32-bit x86 module, exactly the fourteen VXC_* exports (undecorated),
# imports from system DLLs only, the strings of its version resource, and,
# in its machine code, that every export and DllMain return with the stack
# cleanup of the Windows API calling convention for their arguments (the
# module cannot be run on this machine: its kernel runs no 32-bit code).
#
#   scripts/check-dll.sh PATH/VxArc.dll [LINK-MAP]
# The link map (default: VxArc.map in the build folder above bin/) tells
# where DllMain lies in the stripped module.
set -euo pipefail
dll=$1
map=${2:-$(dirname "$dll")/../VxArc.map}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
dump=$("$objdump" -p "$dll")
fail() { echo "check-dll: $*" >&2; exit 1; }

grep -q 'file format pei-i386' <<<"$dump" || fail "$dll is not a 32-bit x86 module"

exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' | sort)
expected=$(printf '%s\n' VXC_OnStart VXC_OnExit VXC_OnMenuInit VXC_OnOpenFolder VXC_OnOpenMail \
  VXC_OnEveryMinute VXC_OnOpenCompose VXC_OnOutgoing VXC_OnKeyDispatch VXC_OnRetrieve VXC_OnSend \
  VXC_OnFinishRetrieve VXC_OnPlugInSetup VXC_OnPlugInInfo | sort)
[ "$exports" = "$expected" ] || fail "exports differ:"$'\n'"$(diff <(echo "$expected") <(echo "$exports") || true)"

imports=$(sed -n 's/^\s*DLL Name: \(.*\)$/\1/p' <<<"$dump" | tr '[:lower:]' '[:upper:]' | sort -u)
system="KERNEL32.DLL USER32.DLL GDI32.DLL SHELL32.DLL COMDLG32.DLL COMCTL32.DLL OLE32.DLL MSVCRT.DLL UCRTBASE.DLL"
for name in $imports; do
  [[ " $system " == *" $name "* ]] || fail "imports $name, which is not a system DLL"
done

# The version resource's strings are UTF-16: key, padding, value.
python3 - "$dll" <<'PY' || fail "version resource strings missing"
import re, sys
data = open(sys.argv[1], "rb").read()
values = {"FileDescription": "Vordex! 圧縮添付 plug-in", "FileVersion": "0.3.0.0", "InternalName": "VxArc.dll",
          "OriginalFilename": "VxArc.dll", "ProductVersion": "0.21", "CompanyName": "", "LegalTrademarks": "",
          "ProductName": "", "Comments": ""}
bad = []
for key, value in values.items():
    pattern = re.escape((key + "\0").encode("utf-16le")) + b"(?:\0\0)?" + re.escape((value + "\0").encode("utf-16le") if value else b"")
    if not re.search(pattern, data):
        bad.append(key)
if bad:
    print("check-dll: version strings not found:", ", ".join(bad), file=sys.stderr)
    sys.exit(1)
PY

# Bytes of arguments each function removes from the stack ("ret N"): four
# per 32-bit argument, as the host calls them. The export names must be the
# module definition file's.
def_names=$(sed -n 's/^ *\(VXC_[A-Za-z]*\) *$/\1/p' "$(dirname "$0")/../src/plugin/VxArc.def" | sort)
[ "$def_names" = "$expected" ] || fail "src/plugin/VxArc.def does not list the fourteen exports"
python3 - "$dll" "$map" "$(dirname "$0")" <<'PY' || fail "stack cleanup differs from the calling convention"
import os, re, sys
dll, link_map, scripts = sys.argv[1:4]
sys.path.insert(0, scripts)
import pe_code
argument_bytes = {
    "VXC_OnStart": 0, "VXC_OnExit": 0, "VXC_OnMenuInit": 12, "VXC_OnOpenFolder": 4, "VXC_OnOpenMail": 4,
    "VXC_OnEveryMinute": 0, "VXC_OnOpenCompose": 8, "VXC_OnOutgoing": 8, "VXC_OnKeyDispatch": 12,
    "VXC_OnRetrieve": 8, "VXC_OnSend": 4, "VXC_OnFinishRetrieve": 4, "VXC_OnPlugInSetup": 4,
    "VXC_OnPlugInInfo": 4,
}
headers = pe_code.headers(dll)
functions = {name: address for name, address in pe_code.exports(headers).items() if name.startswith("VXC_")}
functions["entry point"] = pe_code.entry_point(headers)
if not os.path.exists(link_map):
    sys.exit(f"check-dll: no link map {link_map} (it is written when the module is linked)")
dllmain = re.search(r"^\s+0x([0-9a-f]+)\s+_?DllMain@\d+$", open(link_map).read(), re.M)
if not dllmain:
    sys.exit(f"check-dll: DllMain is not in the link map {link_map}")
functions["DllMain"] = int(dllmain.group(1), 16)
argument_bytes.update({"entry point": 12, "DllMain": 12})

code = pe_code.Code(dll)
bad = []
for name, start in sorted(functions.items()):
    got = code.returns(start)
    if got is None:
        bad.append(f"{name}: no instruction at {start:#x}")
    elif not got or any(n != argument_bytes[name] for n in got):
        bad.append(f"{name}: returns with ret {got}, expected ret {argument_bytes[name]}")
for b in bad:
    print("check-dll:", b, file=sys.stderr)
sys.exit(1 if bad else 0)
PY

echo "check-dll: $dll: i386, exports $(wc -l <<<"$exports") VXC_* names, imports $(echo $imports), version 0.3.0.0 (\"0.21\"), every export and DllMain return with the stack cleanup of their arguments"
