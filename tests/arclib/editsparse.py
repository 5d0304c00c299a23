#!/usr/bin/env python3
# Edits the sparse map of the member sparse.bin in a tar archive GNU tar
# wrote, in the map's own form, as damage or a careless editor would.
# editsparse.py FORM ARCHIVE EDIT
# FORM: 1.0 (map at the start of the data), 0.0 (GNU.sparse.offset and
# numbytes records), 0.1 (a GNU.sparse.map record), gnu (old GNU header,
# type 'S', with its extension blocks).
# Every form: piece_longer, piece_shorter (the first piece's length),
# pieces_overlap, out_of_order, end_beyond_size (the last piece moved on),
# offset_overflows, not_numbers, realsize_larger/_smaller/_zero/_junk,
# stored_size_larger (the header's size of the data). Pax forms:
# count_less, count_more (the count of pieces), pax_size_record (a "size"
# record over the data). 1.0: number_too_long. 0.0, 0.1: odd_map (a last
# offset without its length). 0.1: map_empty_field. gnu:
# flag_without_extension (an extension block announced, none written); and
# with two extension blocks: ext_piece_longer, ext_junk, ext_flag_cleared,
# ext_last_flag_set, ext_entry_after_unused.
import sys

form, path, edit = sys.argv[1:4]
d = bytearray(open(path, 'rb').read())


def number(at, size):
    return int(bytes(d[at:at + size]).strip(b'\0 '), 8)


def header(at, size=None):
    if size is not None:
        d[at + 124:at + 136] = b'%011o\0' % size
    d[at + 148:at + 156] = b' ' * 8
    d[at + 148:at + 156] = b'%06o\0 ' % sum(d[at:at + 512])


def records(blob):
    out, at = [], 0
    while at < len(blob) and blob[at] != 0:
        space = blob.index(b' ', at)
        key, value = blob[space + 1:at + int(blob[at:space]) - 1].split(b'=', 1)
        out.append((key.decode(), value))
        at += int(blob[at:space])
    return out


def pack(recs):
    out = b''
    for key, value in recs:
        body = b' %s=%s\n' % (key.encode(), value)
        n = len(body) + 1
        while len(b'%d' % n) + len(body) != n:
            n += 1
        out += b'%d' % n + body
    return out


def edited(m):
    """The map [[offset, length]...] after the edit."""
    if edit == 'piece_longer': m[0][1] += 1000
    if edit == 'piece_shorter': m[0][1] -= 1000
    if edit == 'pieces_overlap': m[1][0] = m[0][0]
    if edit == 'out_of_order': m[0], m[1] = m[1], m[0]
    if edit == 'end_beyond_size': m[-1][0] += 100000
    if edit == 'offset_overflows': m[-1] = [8**11 - 1 if form == 'gnu' else 2**64 - 1, 1]
    return m


def edited_size(real):
    return {'realsize_larger': 900000, 'realsize_smaller': 300000, 'realsize_zero': 0}.get(edit, real)


# The member and (pax forms) its extended header.
at = 0
while d[at:at + 512] != bytes(512):
    size = number(at + 124, 12)
    if d[at + 156] == ord('x') and b'GNU.sparse' in d[at + 512:at + 512 + size]:
        x, xsize = at, size
    if d[at + 156] != ord('x') and d[at:at + 100].split(b'\0')[0].endswith(b'sparse.bin'):
        member, stored = at, size
        break
    at += 512 + (size + 511) // 512 * 512

if edit == 'stored_size_larger':
    header(member, stored + 512)
elif form == 'gnu':
    h = member
    blocks = [h]
    while d[blocks[-1] + (482 if blocks[-1] == h else 504)]:
        blocks.append(blocks[-1] + 512)
    entries = [h + 386 + 24 * i for i in range(4)] + [b + 24 * i for b in blocks[1:] for i in range(21)]
    used = [e for e in entries if d[e] != 0]
    m = edited([[number(e, 12), number(e + 12, 12)] for e in used])
    real = edited_size(number(h + 483, 12))
    for e, (offset, length) in zip(used, m):
        d[e:e + 24] = b'%011o\0%011o\0' % (offset, length)
    d[h + 483:h + 495] = b'%011o\0' % real
    if edit == 'not_numbers': d[h + 388] = ord('x')
    if edit == 'realsize_junk': d[h + 488] = ord('x')
    if edit == 'flag_without_extension': d[h + 482] = 1
    if edit == 'ext_piece_longer':
        d[blocks[2] + 36:blocks[2] + 48] = b'%011o\0' % (number(blocks[2] + 36, 12) + 1000)
    if edit == 'ext_junk': d[blocks[1] + 30] = ord('9')
    if edit == 'ext_flag_cleared': d[blocks[1] + 504] = 0
    if edit == 'ext_last_flag_set': d[blocks[-1] + 504] = 1
    if edit == 'ext_entry_after_unused': d[blocks[2] + 48:blocks[2] + 72] = bytes(24)
    header(h)
elif form == '1.0':
    m = [int(v) for v in bytes(d[member + 512:member + 1024]).split(b'\0')[0].split()]
    count, pieces = m[0], [m[i:i + 2] for i in range(1, len(m), 2)]
    pieces = edited(pieces)
    count += {'count_less': -1, 'count_more': 1}.get(edit, 0)
    new = b''.join(b'%d\n' % v for v in [count] + sum(pieces, []))
    if edit == 'not_numbers': new = new.replace(b'\n', b'x\n', 2)
    if edit == 'number_too_long': new = b'1' * 30 + b'\n' + new
    assert len(new) <= 512
    d[member + 512:member + 1024] = new + bytes(512 - len(new))
    blob = bytes(d[x + 512:x + 512 + xsize])
    recs = records(blob)
    real = edited_size(int(dict(recs)['GNU.sparse.realsize']))
    value = b'6x0000' if edit == 'realsize_junk' else b'%d' % real
    recs = [(k, value if k == 'GNU.sparse.realsize' else v) for k, v in recs]
    if edit == 'pax_size_record': recs.append(('size', b'%d' % (stored + 512)))
    blob = pack(recs)
    assert len(blob) <= (xsize + 511) // 512 * 512
    d[x + 512:member] = blob + bytes(member - x - 512 - len(blob))
    header(x, len(blob))
else:
    recs = records(bytes(d[x + 512:x + 512 + xsize]))
    values = dict(recs)
    if form == '0.0':
        offsets = [int(v) for k, v in recs if k == 'GNU.sparse.offset']
        lengths = [int(v) for k, v in recs if k == 'GNU.sparse.numbytes']
    else:
        numbers = [int(v) for v in values['GNU.sparse.map'].split(b',')]
        offsets, lengths = numbers[0::2], numbers[1::2]
    count = len(offsets) + {'count_less': -1, 'count_more': 1}.get(edit, 0)
    m = edited([list(p) for p in zip(offsets, lengths)])
    real = edited_size(int(values['GNU.sparse.size']))
    new = [('GNU.sparse.size', b'6x0000' if edit == 'realsize_junk' else b'%d' % real),
           ('GNU.sparse.numblocks', b'%d' % count)]
    new += [(k, v) for k, v in recs if k == 'GNU.sparse.name']
    numbers = [b'%d' % v for v in sum(m, [])]
    if edit == 'not_numbers': numbers[0] = numbers[0][:2] + b'x' + numbers[0][3:]
    if edit == 'odd_map': numbers.pop()
    if form == '0.0':
        new += [('GNU.sparse.offset' if i % 2 == 0 else 'GNU.sparse.numbytes', v) for i, v in enumerate(numbers)]
    else:
        new.append(('GNU.sparse.map', b','.join(numbers).replace(b',', b',,', 1 if edit == 'map_empty_field' else 0)))
    new += [(k, v) for k, v in recs if not k.startswith('GNU.sparse.')]
    if edit == 'pax_size_record': new.append(('size', b'%d' % (stored + 512)))
    blob = pack(new)
    assert len(blob) <= (xsize + 511) // 512 * 512
    d[x + 512:member] = blob + bytes(member - x - 512 - len(blob))
    header(x, len(blob))
open(path, 'wb').write(d)
