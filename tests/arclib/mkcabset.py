#!/usr/bin/env python3
# Writes files as a set of cabinets of at most BUDGET bytes of data blocks
# each, laid out as cabinet writers lay a set out: blocks of 32 KiB
# (MSZIP or stored), a block that does not fit split over two cabinets (its
# first half with an uncompressed size of 0), the folder going on in the
# next cabinet only until the file it was in ends; each member is listed in
# every cabinet its data lies in, with the folder numbers 0xFFFD (from the
# previous cabinet), 0xFFFE (into the next) and 0xFFFF (both).
# mkcabset.py PREFIX BUDGET mszip|none OPTIONS FILE...
# OPTIONS: upper (the names of the cabinets beside each in capitals),
# escape (the cabinets after the first named as "../setN.cab"), or -.
import struct, sys, zlib, os
prefix, budget, method, options = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
paths = sys.argv[5:]

def fold(b, seed):
    s = seed
    for i in range(0, len(b) - len(b) % 4, 4):
        s ^= struct.unpack('<I', b[i:i + 4])[0]
    rest = 0
    for c in b[len(b) - len(b) % 4:]:
        rest = rest << 8 | c
    return s ^ rest

cabs = [[]]        # each: list of [folder number, [(packed, original)]]
room = [budget]
def place(packed, original, folder, start):
    """Puts a block into the cabinets; True when a new cabinet was begun.
    Each piece keeps its block's uncompressed range and which part it is."""
    began, part = False, 'whole'
    def put(piece):
        cab = cabs[-1]
        if not cab or cab[-1][0] != folder:
            cab.append([folder, []])
        cab[-1][1].append(piece)
    while True:
        if len(packed) <= room[0]:
            put((packed, original, start, start + original, part)); room[0] -= len(packed); return began
        if room[0] >= 16:
            put((packed[:room[0]], 0, start, start + original, 'first')); packed = packed[room[0]:]
            part = 'second'
        cabs.append([]); room[0] = budget; began = True

files = []         # (name, folder, offset, size)
folder, pending, history, offset = 0, b'', b'', 0
def pack(raw):
    global history
    if method == 'none':
        return raw
    c = zlib.compressobj(6, zlib.DEFLATED, -15, 9, zlib.Z_DEFAULT_STRATEGY, history[-32768:]) if history \
        else zlib.compressobj(6, zlib.DEFLATED, -15)
    history = (history + raw)[-32768:]
    return b'CK' + c.compress(raw) + c.flush()
close_at = None    # the file whose end closes the folder going on in a new cabinet
for index, path in enumerate(paths):
    data = open(path, 'rb').read()
    files.append((os.path.basename(path), folder, offset, len(data)))
    offset += len(data); pending += data
    while len(pending) >= 32768:
        raw, pending = pending[:32768], pending[32768:]
        if place(pack(raw), len(raw), folder, offset - len(pending) - len(raw)) and close_at is None:
            close_at = index
    if close_at is not None and close_at <= index:
        if pending:
            place(pack(pending), len(pending), folder, offset - len(pending))
        folder, pending, history, offset, close_at = folder + 1, b'', b'', 0, None
if pending:
    place(pack(pending), len(pending), folder, offset - len(pending))

n = len(cabs)
def name(k):
    text = '%s%d.cab' % (os.path.basename(prefix), k + 1)
    if options == 'escape' and k > 0:
        text = '../' + text
    return (text.upper() if options == 'upper' else text).encode()
for k, cab in enumerate(cabs):
    entries, count = b'', 0
    for i, (number, blocks) in enumerate(cab):
        # A member whose data touches a block split with the cabinet before
        # (or after) has data in that cabinet too.
        lo, hi = blocks[0][2], blocks[-1][3]
        before = blocks[0][3] if blocks[0][4] == 'second' else lo
        after = blocks[-1][2] if blocks[-1][4] == 'first' else hi
        for fname, fnumber, off, size in files:
            if fnumber != number or not (off < hi and off + size > lo or size == 0 and lo <= off < hi):
                continue
            mark = i
            if off < before and off + size > after: mark = 0xFFFF
            elif off < before: mark = 0xFFFD
            elif off + size > after: mark = 0xFFFE
            entries += struct.pack('<IIHHHH', size, off, mark, 0x5A21, 0x6000, 0x20) + fname.encode() + b'\0'
            count += 1
    flags = (1 if k > 0 else 0) | (2 if k + 1 < n else 0)
    names = (name(k - 1) + b'\0\0' if k > 0 else b'') + (name(k + 1) + b'\0\0' if k + 1 < n else b'')
    head = 36 + len(names)
    at = head + 8 * len(cab) + len(entries)
    folders, body = b'', b''
    for number, blocks in cab:
        folders += struct.pack('<IHH', at + len(body), len(blocks), 0 if method == 'none' else 1)
        for packed, original, _, _, _ in blocks:
            sizes = struct.pack('<HH', len(packed), original)
            body += struct.pack('<I', fold(sizes, fold(packed, 0))) + sizes + packed
    out = b'MSCF' + struct.pack('<IIIIIBBHHHHH', 0, at + len(body), 0, head + 8 * len(cab), 0, 3, 1, len(cab), count,
                                 flags, 0x1234, k) + names + folders + entries + body
    open('%s%d.cab' % (prefix, k + 1), 'wb').write(out)
print(n)
