#!/usr/bin/env python3
"""Writes skarvel.ico, the Windows program's icon, from the PNG sizes beside
it: an icon file may hold each size as a whole PNG (Windows Vista on)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
sizes = [16, 32, 48, 256]
images = []
for size in sizes:
    with open(os.path.join(here, f"skarvel-{size}.png"), "rb") as f:
        images.append(f.read())
header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries = b""
for size, data in zip(sizes, images):
    entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(os.path.join(here, "skarvel.ico"), "wb") as f:
    f.write(header + entries + b"".join(images))
