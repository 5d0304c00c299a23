"""What scripts/check-dll.sh and scripts/check-arclib-dlls.py read from a
32-bit Windows module with objdump: its headers, exports, imports, and the
"ret N" instructions with which a function returns."""
import os
import re
import subprocess

OBJDUMP = os.environ.get("OBJDUMP", "i686-w64-mingw32-objdump")


def headers(dll):
    return subprocess.run([OBJDUMP, "-p", dll], capture_output=True, text=True, check=True).stdout


def image_base(dump):
    return int(re.search(r"^ImageBase\s+([0-9a-f]+)", dump, re.M).group(1), 16)


def entry_point(dump):
    return image_base(dump) + int(re.search(r"^AddressOfEntryPoint\s+([0-9a-f]+)", dump, re.M).group(1), 16)


def exports(dump):
    """name -> address of every export named in the name pointer table."""
    base = image_base(dump)
    rvas = [int(r, 16) for r in re.findall(r"\[\s*\d+\] \+base\[\s*\d+\] ([0-9a-f]+) Export RVA", dump)]
    table = re.search(r"\[Ordinal/Name Pointer\] Table\n((?:\s*\[\s*\d+\] \S+\n)*)", dump)
    names = re.findall(r"\[\s*(\d+)\] (\S+)", table.group(1)) if table else []
    return {name: base + rvas[int(index)] for index, name in names}


def imports(dump):
    """The DLLs the module imports from, upper case."""
    return sorted({n.upper() for n in re.findall(r"^\s*DLL Name: (.*)$", dump, re.M)})


class Code:
    """The module's machine code, instruction by instruction."""

    def __init__(self, dll):
        listing = subprocess.run([OBJDUMP, "-d", dll], capture_output=True, text=True, check=True).stdout
        self.code = []  # (address, mnemonic, operands), in order
        for line in listing.splitlines():
            m = re.match(r"^\s*([0-9a-f]+):\t(?:[0-9a-f]{2} )+\s*\t(\S+)\s*(.*)$", line)
            if m:
                self.code.append((int(m.group(1), 16), m.group(2), m.group(3).strip()))
        self.index = {address: i for i, (address, _, _) in enumerate(self.code)}

    def returns(self, start, functions=frozenset(), _seen=None):
        """The stack cleanups (N of each ret N) of the function at start, or
        None when no instruction starts there: read on until a ret or jmp
        that no branch seen so far jumps beyond. A jmp there to the start of
        one of functions (addresses) is a tail call: that function's returns
        are this one's."""
        if start not in self.index:
            return None
        seen = _seen if _seen is not None else set()
        seen.add(start)
        found, reach = [], start
        for address, mnemonic, operands in self.code[self.index[start]:]:
            target = re.match(r"^(?:0x)?([0-9a-f]+)\b", operands)
            target = int(target.group(1), 16) if target and not operands.startswith("*") else None
            if mnemonic == "jmp" and address >= reach and target in functions:
                if target not in seen:
                    found += self.returns(target, functions, seen) or []
                break
            if mnemonic.startswith("j") and target is not None:
                reach = max(reach, target)
            if mnemonic.startswith("ret"):
                found.append(int(operands.lstrip("$"), 16) if operands else 0)
            if (mnemonic.startswith("ret") or mnemonic == "jmp") and address >= reach:
                break
        return found


def map_functions(link_map):
    """The addresses of the functions a link map names."""
    return {int(a, 16) for a in re.findall(r"^\s+0x([0-9a-f]+)\s+\S+$", open(link_map).read(), re.M)}
