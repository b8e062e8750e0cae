#!/usr/bin/env python3
"""Makes the filler Ogg Vorbis file that a one-song PocketMVP playlist gets as its second line.

Half a second (4,000 samples) of mono silence at 8,000 Hz, encoded by oggenc at a nominal
8 kbit/s: three Ogg pages (identification header; comment and setup headers; one audio page
that ends the stream). The comment header's vendor text is set to a short fixed text so that
the file is exactly 2,384 bytes whatever the encoder's own vendor text; the page checksum is
recomputed (RFC 3533). The bytes are written as src/resources/filler_ogg.cpp.

Usage: tools/make_filler_ogg.py   (needs oggenc from vorbis-tools)
"""

import os
import pathlib
import struct
import subprocess
import tempfile

TOP = pathlib.Path(__file__).resolve().parent.parent
OUTPUT = TOP / "src" / "resources" / "filler_ogg.cpp"
SIZE = 2384
SAMPLES = 4000
RATE = 8000


def crc32_ogg(data: bytes) -> int:
    crc = 0
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


def split_pages(data: bytes):
    pages, at = [], 0
    while at < len(data):
        assert data[at:at + 4] == b"OggS", "not an Ogg page"
        count = data[at + 26]
        lacing = list(data[at + 27:at + 27 + count])
        body_at = at + 27 + count
        pages.append((bytearray(data[at:at + 27]), lacing, bytes(data[body_at:body_at + sum(lacing)])))
        at = body_at + sum(lacing)
    return pages


def packets_of(lacing, body):
    packets, current, at = [], b"", 0
    for value in lacing:
        current += body[at:at + value]
        at += value
        if value < 255:
            packets.append(current)
            current = b""
    assert not current, "a packet continues on the next page"
    return packets


def lacing_of(packets):
    lacing = []
    for packet in packets:
        lacing += [255] * (len(packet) // 255) + [len(packet) % 255]
    return lacing


def page_bytes(header, lacing, body):
    header = bytearray(header)
    header[22:26] = b"\0\0\0\0"
    header[26] = len(lacing)
    page = bytes(header) + bytes(lacing) + body
    return page[:22] + struct.pack("<I", crc32_ogg(page)) + page[26:]


def comment_packet(vendor: bytes) -> bytes:
    return b"\x03vorbis" + struct.pack("<I", len(vendor)) + vendor + struct.pack("<I", 0) + b"\x01"


def encode() -> bytes:
    with tempfile.TemporaryDirectory() as folder:
        raw = os.path.join(folder, "silence.raw")
        ogg = os.path.join(folder, "filler.ogg")
        with open(raw, "wb") as out:
            out.write(b"\0\0" * SAMPLES)
        subprocess.run(["oggenc", "-Q", "-r", "-R", str(RATE), "-C", "1", "-B", "16", "-b", "8",
                        "--serial", "1", "-o", ogg, raw], check=True)
        return pathlib.Path(ogg).read_bytes()


def filler() -> bytes:
    pages = split_pages(encode())
    assert len(pages) == 3, "expected three pages"
    header, lacing, body = pages[1]
    comment, setup = packets_of(lacing, body)
    # The vendor text takes up whatever the fixed size leaves.
    rest = sum(27 + len(lace) + len(data) for _, lace, data in (pages[0], pages[2]))
    base = "Marrowtune filler, libVorbis"
    fixed = rest + 27 + len(lacing_of([comment_packet(b""), setup])) + len(comment_packet(b"")) + len(setup)
    room = SIZE - fixed
    assert 0 <= room < 255 - len(comment_packet(b"")), "the encoder's output does not fit"
    vendor = (base + " " * room)[:room].encode()
    packets = [comment_packet(vendor), setup]
    out = page_bytes(*pages[0]) + page_bytes(header, lacing_of(packets), b"".join(packets)) + \
        page_bytes(*pages[2])
    assert len(out) == SIZE, len(out)
    return out


def write_source(data: bytes) -> None:
    lines = ["// Made by tools/make_filler_ogg.py: half a second of mono silence at 8,000 Hz,",
             "// Ogg Vorbis at a nominal 8 kbit/s, 2,384 bytes. Do not edit.",
             "",
             '#include "resources/filler_ogg.h"',
             "",
             "namespace {",
             "",
             "constexpr uint8_t kFillerOgg[] = {"]
    for at in range(0, len(data), 16):
        lines.append("    " + " ".join(f"0x{b:02X}," for b in data[at:at + 16]))
    lines += ["};",
              "",
              "}  // namespace",
              "",
              "std::span<const uint8_t> FillerOggBytes() { return kFillerOgg; }",
              ""]
    OUTPUT.write_text("\n".join(lines))


if __name__ == "__main__":
    write_source(filler())
    print(f"wrote {OUTPUT.relative_to(TOP)}")
