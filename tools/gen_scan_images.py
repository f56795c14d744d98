#!/usr/bin/env python3
"""Writes the scan-to-model panel's pictures into resources/image/: the still of an arch
scan (scandental.gif), the three reference teeth lit one after another (scandental2.gif)
and the ragged edge cut away by a sinking plane (delete_ScanModel_Edge.gif). 120 x 60,
four colours. Standard library only.

Usage: gen_scan_images.py [resources folder]
"""
import math
import os
import struct
import sys

W, H = 120, 60
PALETTE = [(0x27, 0x29, 0x31), (0xA6, 0xA6, 0xA6), (0x00, 0xA3, 0xE0), (0xFF, 0xFF, 0xFF)]


def lzw_uncompressed(pixels):
    """Codes of width 3 for a two-bit palette: a clear code every two pixels keeps the
    table from growing, so no compression and no variable code width."""
    clear, end = 4, 5
    codes = []
    for i, p in enumerate(pixels):
        if i % 2 == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    out, acc, bits = bytearray(), 0, 0
    for c in codes:
        acc |= c << bits
        bits += 3
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    blocks = bytearray([2])
    for k in range(0, len(out), 255):
        chunk = out[k:k + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b'\x00')


def gif(frames, delay=40):
    data = bytearray(b'GIF89a' + struct.pack('<HHBBB', W, H, 0xF1, 0, 0))
    for r, g, b in PALETTE:
        data += bytes([r, g, b])
    if len(frames) > 1:
        data += b'\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00'
    for frame in frames:
        data += b'\x21\xF9\x04\x00' + struct.pack('<H', delay) + b'\x00\x00'
        data += b'\x2C' + struct.pack('<HHHHB', 0, 0, W, H, 0)
        data += lzw_uncompressed(frame)
    return bytes(data + b'\x3B')


def arch(lit=(), cut=None):
    """The arch seen from above-front: a band of teeth, the lit ones blue; with cut, the
    rows below it grey as the edge to go and a white line at the cut."""
    px = [0] * (W * H)
    teeth = 12
    for y in range(H):
        for x in range(W):
            u = (x - W / 2) / (W / 2 - 6)
            if abs(u) > 1:
                continue
            top = 14 + 30 * u * u
            if not top <= y <= top + 18:
                continue
            tooth = min(teeth - 1, int((u + 1) / 2 * teeth))
            colour = 2 if tooth in lit else 3
            if cut is not None and y > cut:
                colour = 1
            px[y * W + x] = colour
    if cut is not None:
        for x in range(W):
            px[int(cut) * W + x] = 3
    return px


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    folder = os.path.join(root, 'image')
    os.makedirs(folder, exist_ok=True)
    images = {
        'scandental.gif': gif([arch()]),
        # Left 6, right 6 and the central incisor.
        'scandental2.gif': gif([arch(lit=(1,)), arch(lit=(1, 10)), arch(lit=(1, 10, 5, 6)),
                                arch()]),
        'delete_ScanModel_Edge.gif': gif([arch(cut=58 - 4 * k) for k in range(6)]),
    }
    for name, data in images.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
