#!/usr/bin/python3
"""Makes the song fixtures in tests/fixtures/ with real encoders and taggers.

Needs lame, ffmpeg, vorbis-tools (oggenc, vorbiscomment), flac, opus-tools (opusenc) and
python3-mutagen (Debian's, hence /usr/bin/python3). Each song is a short piece of silence at a low bitrate, so every file stays a
few kilobytes. Layouts that no tool writes (ID3v2.2, an unsynchronised tag, big-endian UTF-16,
a picture ahead of the text frames, an unterminated ASF title, a comment packet split across
two pages at a chosen byte) are built here from the encoders' output, field by field.

Usage: /usr/bin/python3 tools/make_fixtures.py [GROUP ...]
  (rewrites tests/fixtures/{mp3,wma,ogg,flac,opus,library}, or only the groups named)
"""

import base64
import os
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

from mutagen.asf import ASF, ASFByteArrayAttribute, ASFDWordAttribute, ASFUnicodeAttribute
from mutagen.flac import FLAC, Picture
from mutagen.id3 import APIC, COMM, ID3, TALB, TCON, TIT2, TPE1, TRCK
from mutagen.oggopus import OggOpus
from mutagen.oggvorbis import OggVorbis

TOP = Path(__file__).resolve().parent.parent
OUT = TOP / "tests" / "fixtures"
WORK = Path(tempfile.mkdtemp(prefix="marrowtune-fixtures-"))


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def silence_wav(seconds=1.0):
    path = WORK / f"silence-{seconds}.wav"
    if not path.exists():
        run("ffmpeg", "-y", "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", str(seconds),
            "-f", "wav", str(path))
    return path


def noise_wav(seconds):
    """Seeded noise, which the encoder cannot squeeze into one page: several audio pages."""
    path = WORK / f"noise-{seconds}.wav"
    if not path.exists():
        run("ffmpeg", "-y", "-f", "lavfi", "-i", "anoisesrc=r=8000:a=0.3:seed=5", "-ac", "1",
            "-t", str(seconds), "-f", "wav", str(path))
    return path


def out(name):
    path = OUT / name
    path.parent.mkdir(parents=True, exist_ok=True)
    return path


# ---------------------------------------------------------------------------------------------
# MP3

def lame(name, *tag_options):
    """Encodes a second of silence at 8 kbit/s with lame and its own ID3 options."""
    path = out(f"mp3/{name}")
    run("lame", "--quiet", "-b", "8", "-m", "m", *tag_options, str(silence_wav()), str(path))
    return path


def bare_mp3():
    """The MPEG audio of an untagged lame encoding."""
    path = WORK / "bare.mp3"
    if not path.exists():
        run("lame", "--quiet", "-b", "8", "-m", "m", str(silence_wav()), str(path))
    return path.read_bytes()


def mutagen_mp3(name, frames, version, v1=None):
    """An untagged lame encoding tagged by mutagen with the given frames."""
    path = out(f"mp3/{name}")
    path.write_bytes(bare_mp3())
    tags = ID3()
    for frame in frames:
        tags.add(frame)
    if version == 3:
        tags.update_to_v23()
    tags.save(str(path), v2_version=version, v1=0)
    if v1 is not None:
        with open(path, "ab") as f:
            f.write(v1)
    return path


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def id3v2_header(major, flags, body_size):
    # "ID3", major version, revision 0, flags, syncsafe size of everything after the header.
    return b"ID3" + bytes([major, 0, flags]) + syncsafe(body_size)


def frame22(frame_id, body):
    # ID3v2.2 frame: 3-byte identifier, 24-bit size.
    return frame_id + struct.pack(">I", len(body))[1:] + body


def frame23(frame_id, body, size=None):
    # ID3v2.3 frame: 4-byte identifier, 32-bit size, two flag bytes.
    return frame_id + struct.pack(">I", len(body) if size is None else size) + b"\0\0" + body


def latin1(text):
    return b"\0" + text.encode("latin-1")


def id3v1(title=b"", artist=b"", album=b"", track=0, genre=255):
    # "TAG", title, artist, album (30 bytes each), year (4), comment (28 + zero + track), genre.
    def field(b, n):
        return b.ljust(n, b"\0")[:n]
    return (b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + b"2001" +
            field(b"", 28) + b"\0" + bytes([track, genre]))


def hand_mp3(name, tag):
    path = out(f"mp3/{name}")
    path.write_bytes(tag + bare_mp3())
    return path


def make_id3v1_track_byte():
    """ID3v1.1 track 32 (byte 125 zero, byte 126 a blank), and an ID3v1.0 comment of 30
    characters whose last is a blank, in the same byte."""
    lame("lame_id3v1_track32.mp3", "--id3v1-only", "--tt", "Track 32", "--ta", "Lame Artist",
         "--tl", "Lame Album", "--tg", "Rock", "--tn", "32")
    lame("lame_id3v1_comment30.mp3", "--id3v1-only", "--tt", "Long Comment",
         "--ta", "Lame Artist", "--tl", "Lame Album", "--tg", "Rock",
         "--tc", "A comment of thirty, a blank: ")


def make_mp3():
    lame("lame_id3v1.mp3", "--id3v1-only", "--tt", "Quiet Title", "--ta", "Lame Artist",
         "--tl", "Lame Album", "--tg", "Rock", "--tn", "3")
    make_id3v1_track_byte()
    lame("lame_id3v23.mp3", "--id3v2-only", "--tt", "Second Song", "--ta", "Lame Artist",
         "--tl", "Lame Album", "--tg", "Jazz", "--tn", "7/12")
    lame("lame_id3v23_utf16.mp3", "--id3v2-only", "--id3v2-utf16", "--tt", "Кино",
         "--ta", "Björk", "--tg", "Pop", "--tn", "2")
    # Title, artist, album and genre in ID3v2 but no track: the ID3v1 tag (track 0) is not read.
    lame("lame_both_no_track.mp3", "--add-id3v2", "--tt", "No Track", "--ta", "Lame Artist",
         "--tl", "Lame Album", "--tg", "Blues")
    lame("lame_notag.mp3")

    mutagen_mp3("mutagen_id3v24_utf8.mp3", [
        TIT2(encoding=3, text="東京 Night"), TPE1(encoding=3, text="Sigur Rós"),
        TALB(encoding=3, text="Ágætis byrjun"), TCON(encoding=3, text="17"),
        TRCK(encoding=3, text="5/12")], version=4)
    mutagen_mp3("mutagen_id3v24_utf16be.mp3", [
        TIT2(encoding=2, text="Ωmega"), TPE1(encoding=2, text="Big Endian"),
        TALB(encoding=2, text="Album Ω"), TCON(encoding=2, text="Jazz"),
        TRCK(encoding=2, text="9")], version=4)
    mutagen_mp3("mutagen_id3v23_utf16.mp3", [
        TIT2(encoding=1, text="Zoë"), TPE1(encoding=1, text="Ünïcode"),
        TALB(encoding=1, text="Λ Album"), TCON(encoding=1, text="Shoegaze Revival"),
        TRCK(encoding=1, text="11")], version=3)
    # A genre that is not preset and no album in ID3v2; the album comes from ID3v1 and the
    # ID3v1 genre (0, Blues) does not replace the ID3v2 one.
    mutagen_mp3("mutagen_custom_genre_v1_album.mp3", [
        TIT2(encoding=0, text="Mixed Tags"), TPE1(encoding=0, text="V2 Artist"),
        TCON(encoding=0, text="Shoegaze Revival")], version=3,
        v1=id3v1(b"V1 Title", b"V1 Artist", b"V1 Album", track=4, genre=0))
    # Only an ID3v1 tag, comment padded with NULs and track byte 0, genre 255.
    path = out("mp3/id3v1_genre255.mp3")
    path.write_bytes(bare_mp3() + id3v1(b"Old Title", b"Old Artist", b"Old Album", 0, 255))

    # ID3v2.2: three-letter identifiers, 24-bit sizes; TCO "(8)" is Jazz.
    frames = (frame22(b"TT2", latin1("Two Two")) + frame22(b"TP1", latin1("Version Two")) +
              frame22(b"TAL", latin1("Old Album")) + frame22(b"TCO", latin1("(8)")) +
              frame22(b"TRK", latin1("6")))
    hand_mp3("id3v22.mp3", id3v2_header(2, 0, len(frames) + 64) + frames + b"\0" * 64)

    # A 300-byte title frame: encoding 0 and 299 characters (more than a field holds).
    long_title = "".join(chr(ord("A") + i % 26) for i in range(299))
    frames = (frame23(b"TIT2", latin1(long_title)) + frame23(b"TPE1", latin1("After Long")) +
              frame23(b"TALB", latin1("Long Album")) + frame23(b"TCON", latin1("(17)Rock")) +
              frame23(b"TRCK", latin1("1")))
    hand_mp3("frame300.mp3", id3v2_header(3, 0, len(frames)) + frames)

    # Encoding 1 with a big-endian byte-order mark (FE FF).
    def be16(text):
        return b"\x01\xfe\xff" + text.encode("utf-16-be")
    frames = (frame23(b"TIT2", be16("Big Ωnd")) + frame23(b"TPE1", be16("BOM Artist")) +
              frame23(b"TALB", be16("BOM Album")) + frame23(b"TCON", be16("(200)")) +
              frame23(b"TRCK", be16("12")))
    hand_mp3("utf16_bigendian_bom.mp3", id3v2_header(3, 0, len(frames) + 32) + frames +
             b"\0" * 32)

    # A 10 KB picture ahead of the text frames; the picture data holds a fake TIT2 frame that a
    # byte search would take.
    fake = frame23(b"TIT2", latin1("Fake Title"))
    picture = (b"\0image/jpeg\0\x03\0" + b"\xff\xd8\xff\xe0" + fake +
               bytes((i * 7) & 0xFF for i in range(10000)))
    frames = (frame23(b"APIC", picture) + frame23(b"TIT2", latin1("After Picture")) +
              frame23(b"TPE1", latin1("Picture Artist")) + frame23(b"TALB", latin1("Cover")) +
              frame23(b"TCON", latin1("Rock")) + frame23(b"TRCK", latin1("8")))
    hand_mp3("apic_first.mp3", id3v2_header(3, 0, len(frames)) + frames)

    # ID3v2.3 unsynchronisation: every 0xFF followed by 0x00 or a byte >= 0xE0 gets a 0x00
    # inserted, here the UTF-16 byte-order marks (FF FE).
    def utf16(text):
        return b"\x01\xff\xfe" + text.encode("utf-16-le")
    frames = (frame23(b"TIT2", utf16("Ünsync")) + frame23(b"TPE1", utf16("Sync Artist")) +
              frame23(b"TALB", utf16("Sync Album")) + frame23(b"TCON", utf16("Pop")) +
              frame23(b"TRCK", utf16("3")))
    unsynced = bytearray()
    for i, b in enumerate(frames):
        unsynced.append(b)
        if b == 0xFF and (i + 1 == len(frames) or frames[i + 1] == 0 or frames[i + 1] >= 0xE0):
            unsynced.append(0)
    hand_mp3("unsync_v23.mp3", id3v2_header(3, 0x80, len(unsynced)) + bytes(unsynced))

    # ID3v2.4 with plain (not syncsafe) frame sizes, as some taggers wrote: the 256-byte title's
    # size 00 00 01 00 read as syncsafe would be 128.
    def frame24_plain(frame_id, body):
        return frame_id + struct.pack(">I", len(body)) + b"\0\0" + body
    frames = (frame24_plain(b"TIT2", b"\x03" + ("Plain " * 43)[:255].encode()) +
              frame24_plain(b"TPE1", b"\x03Plain Sizes") + frame24_plain(b"TALB", b"\x03Plain") +
              frame24_plain(b"TCON", b"\x0313") + frame24_plain(b"TRCK", b"\x0310"))
    hand_mp3("id3v24_plain_sizes.mp3", id3v2_header(4, 0, len(frames)) + frames)


def make_writer_mp3():
    """Songs for the tag writer: UTF-16 frames with padding and an ID3v1 record holding a year
    and a comment (by lame), Latin-1 frames with padding (by mutagen), and a tag with an
    extended header."""
    lame("lame_padded_v1_comment.mp3", "--add-id3v2", "--pad-id3v2-size", "300",
         "--tt", "Old Title", "--ta", "Old Artist", "--tl", "Old Album", "--tg", "Jazz",
         "--tn", "4", "--ty", "1999", "--tc", "Kept comment")
    mutagen_mp3("mutagen_id3v23_latin1.mp3", [
        TIT2(encoding=0, text="Old Title"), TPE1(encoding=0, text="Old Artist"),
        TALB(encoding=0, text="Old Album"), TCON(encoding=0, text="Jazz"),
        TRCK(encoding=0, text="4")], version=3)
    # ID3v2.3 with an extended header (size 6, no CRC, padding size 300) ahead of the frames.
    frames = (frame23(b"TIT2", latin1("Extended")) + frame23(b"TPE1", latin1("Ext Artist")) +
              frame23(b"TALB", latin1("Ext Album")))
    extended = struct.pack(">IHI", 6, 0, 300)
    hand_mp3("ext_header_v23.mp3",
             id3v2_header(3, 0x40, len(extended) + len(frames) + 300) + extended + frames +
             bytes(300))


def make_edit_mp3():
    """Songs for edits that must change only what was asked: mutagen's usual layout (text
    frames, a comment, a 6 KB cover after them, its padding) with an album total in TRCK, a
    genre by name, and an ID3v1 record; in ID3v2.3 and ID3v2.4."""
    cover = bytes((i * 131 + 7) % 251 for i in range(6000))
    for version in (3, 4):
        path = mutagen_mp3(f"mutagen_v2{version}_cover_v1.mp3", [
            TIT2(encoding=1 if version == 3 else 3, text="Old Title"),
            TPE1(encoding=1 if version == 3 else 3, text="Old Artist"),
            TALB(encoding=1 if version == 3 else 3, text="Old Album"),
            TCON(encoding=0, text="Rock"), TRCK(encoding=0, text="1/5"),
            COMM(encoding=0, lang="eng", desc="", text="Kept comment"),
            APIC(encoding=0, mime="image/png", type=3, desc="cover", data=cover)], version)
        tags = ID3(str(path))
        tags.save(str(path), v2_version=version, v1=2)


# ---------------------------------------------------------------------------------------------
# WMA

def bare_wma():
    path = WORK / "bare.wma"
    if not path.exists():
        run("ffmpeg", "-y", "-i", str(silence_wav(0.5)), "-c:a", "wmav2", "-b:a", "24k",
            "-map_metadata", "-1", "-fflags", "+bitexact", str(path))
    return path


def mutagen_wma(name, attributes):
    path = out(f"wma/{name}")
    path.write_bytes(bare_wma().read_bytes())
    tags = ASF(str(path))
    for key, value in attributes:
        tags[key] = value if isinstance(value, list) else [value]
    tags.save()
    return path


ASF_HEADER = bytes.fromhex("3026b2758e66cf11a6d900aa0062ce6c")
ASF_CONTENT_DESCRIPTION = bytes.fromhex("3326b2758e66cf11a6d900aa0062ce6c")
ASF_FILE_PROPERTIES = bytes.fromhex("a1dcab8c47a9cf118ee400c00c205365")


def asf_with_content_description(source, content_description_body):
    """The file with its Content Description Object's body replaced; the Header Object size
    and the file size in the File Properties Object are adjusted."""
    data = source.read_bytes()
    assert data[:16] == ASF_HEADER
    header_size, count = struct.unpack_from("<QI", data, 16)
    objects, pos = [], 30
    while pos < header_size:
        guid = data[pos:pos + 16]
        size = struct.unpack_from("<Q", data, pos + 16)[0]
        body = data[pos + 24:pos + size]
        if guid == ASF_CONTENT_DESCRIPTION:
            body = content_description_body
        objects.append([guid, body])
        pos += size
    rest = data[header_size:]
    new_header_size = 30 + sum(24 + len(b) for _, b in objects)
    for obj in objects:
        if obj[0] == ASF_FILE_PROPERTIES:
            body = bytearray(obj[1])
            struct.pack_into("<Q", body, 16, new_header_size + len(rest))
            obj[1] = bytes(body)
    header = ASF_HEADER + struct.pack("<QI", new_header_size, len(objects)) + data[28:30]
    for guid, body in objects:
        header += guid + struct.pack("<Q", 24 + len(body)) + body
    return header + rest


def make_wma():
    # ffmpeg writes title and artist into the Content Description Object, album and genre into
    # the extended one, and the track as WM/TrackNumber, which gives no track.
    path = out("wma/ffmpeg_tags.wma")
    run("ffmpeg", "-y", "-i", str(silence_wav(0.5)), "-c:a", "wmav2", "-b:a", "24k",
        "-fflags", "+bitexact", "-metadata", "title=FFmpeg Title", "-metadata",
        "artist=FFmpeg Artist", "-metadata", "album=FFmpeg Album", "-metadata", "genre=Rock",
        "-metadata", "track=3", str(path))

    mutagen_wma("mutagen_track_dword.wma", [
        ("Title", "Ωmega 東京"), ("Author", "Mutagen Artist"), ("WM/AlbumTitle", "ASF Album"),
        ("WM/Genre", "Jazz"), ("WM/GenreID", "(17)"), ("WM/Track", ASFDWordAttribute(5))])
    mutagen_wma("mutagen_track_text.wma", [
        ("Title", "Text Track"), ("Author", "Mutagen Artist"), ("WM/AlbumTitle", "ASF Album"),
        ("WM/Genre", "Synthwave Deluxe"), ("WM/Track", "12"), ("WM/TrackNumber", "13")])
    # Only WM/GenreID for the genre and only WM/TrackNumber for the track; no title or author.
    mutagen_wma("mutagen_genreid_only.wma", [
        ("WM/AlbumTitle", "Genre By Number"), ("WM/GenreID", "(17)"),
        ("WM/TrackNumber", ASFDWordAttribute(4))])
    # A 10 KB picture ahead of the other attributes.
    mutagen_wma("mutagen_picture_first.wma", [
        ("WM/Picture", ASFByteArrayAttribute(b"\x03" + struct.pack("<I", 10000) +
                                             "image/png\0".encode("utf-16-le") + b"\0\0" +
                                             bytes(10000))),
        ("Title", "Behind Picture"), ("Author", "Picture Artist"),
        ("WM/AlbumTitle", "Picture Album"), ("WM/Genre", "Pop"),
        ("WM/Track", ASFDWordAttribute(2))])

    # A title without its terminating zero character, which is not used: the title then comes
    # from an ID3v2 frame kept in a binary attribute, as some converters left them.
    embedded = (frame23(b"TIT2", latin1("Embedded Title")) +
                frame23(b"TRCK", latin1("9")) + frame23(b"TCON", latin1("(17)")))
    source = mutagen_wma("unterminated_title.wma", [
        ("Author", "Terminated Author"), ("ID3", ASFByteArrayAttribute(embedded))])
    title = "No Terminator".encode("utf-16-le")
    author = "Terminated Author\0".encode("utf-16-le")
    body = struct.pack("<5H", len(title), len(author), 0, 0, 0) + title + author
    source.write_bytes(asf_with_content_description(source, body))



ASF_PADDING = bytes.fromhex("74d40618dfca0945a4ba9aabcb96aae8")
ASF_HEADER_EXTENSION = bytes.fromhex("b503bf5f2ea9cf118ee300c00c205365")


def asf_objects(data):
    """The header objects of an ASF file as [guid, body] pairs, and the bytes after the header."""
    header_size = struct.unpack_from("<Q", data, 16)[0]
    objects, pos = [], 30
    while pos < header_size:
        size = struct.unpack_from("<Q", data, pos + 16)[0]
        objects.append([data[pos:pos + 16], data[pos + 24:pos + size]])
        pos += size
    return objects, data[header_size:]


def asf_file(reserved, objects, rest):
    header = b"".join(guid + struct.pack("<Q", 24 + len(body)) + body for guid, body in objects)
    return (ASF_HEADER + struct.pack("<QI", 30 + len(header), len(objects)) + reserved + header +
            rest)


def padding_into_extension(data, name, extension_last=False):
    """The tagged file with mutagen's top-level Padding Object moved inside the Header Extension
    Object, where Windows Media Player keeps it; with extension_last the Header Extension
    Object is moved behind the description objects. The header keeps its size."""
    objects, rest = asf_objects(data)
    padding = next(body for guid, body in objects if guid == ASF_PADDING)
    objects = [o for o in objects if o[0] != ASF_PADDING]
    for obj in objects:
        if obj[0] == ASF_HEADER_EXTENSION:
            inner = obj[1][22:] + ASF_PADDING + struct.pack("<Q", 24 + len(padding)) + padding
            obj[1] = obj[1][:18] + struct.pack("<I", len(inner)) + inner
    if extension_last:
        objects.sort(key=lambda o: o[0] == ASF_HEADER_EXTENSION)
    path = out(f"wma/{name}")
    path.write_bytes(asf_file(data[28:30], objects, rest))
    return path


def make_edit_wma():
    """The common desktop player's way: WM/Track counts from 0, WM/TrackNumber from 1."""
    mutagen_wma("mutagen_track_both.wma", [
        ("Title", "Old Title"), ("Author", "Old Artist"), ("WM/AlbumTitle", "Old Album"),
        ("WM/Genre", "Rock"), ("WM/Track", ASFDWordAttribute(4)),
        ("WM/TrackNumber", ASFDWordAttribute(5))])


def make_writer_wma():
    """Songs for the tag writer: ffmpeg's file without any tag (no description objects), and
    mutagen's tags with the padding inside the Header Extension Object, ahead of the
    description objects and behind them."""
    path = out("wma/ffmpeg_no_tags.wma")
    path.write_bytes(bare_wma().read_bytes())
    source = mutagen_wma("padded_extension_first.wma", [
        ("Title", "Padded Title"), ("Author", "Padded Artist"), ("WM/AlbumTitle", "Padded Album"),
        ("WM/Genre", "Jazz"), ("WM/GenreID", "(8)"), ("WM/Track", "4"),
        ("WM/TrackNumber", ASFDWordAttribute(4))]).read_bytes()
    padding_into_extension(source, "padded_extension_first.wma")
    padding_into_extension(source, "padded_extension_last.wma", extension_last=True)


# ---------------------------------------------------------------------------------------------
# Ogg Vorbis

def oggenc(name, *options):
    path = out(f"ogg/{name}")
    # A fixed serial number keeps the files the same from one run to the next.
    run("oggenc", "-Q", "-q", "-1", "-s", "20061", *options, "-o", str(path),
        str(silence_wav()))
    return path


def vorbiscomment(name, comments):
    path = oggenc(name)
    args = ["vorbiscomment", "-w"]
    if comments:
        for c in comments:
            args += ["-t", c]
    else:
        args += ["-c", "/dev/null"]
    run(*args, str(path))
    return path


def ogg_crc(data):
    # CRC-32 of RFC 3533: polynomial 0x04C11DB7, no reflection, initial value 0.
    crc = 0
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


def ogg_pages(data):
    pages, pos = [], 0
    while pos < len(data):
        assert data[pos:pos + 4] == b"OggS"
        nsegs = data[pos + 26]
        lacing = data[pos + 27:pos + 27 + nsegs]
        end = pos + 27 + nsegs + sum(lacing)
        pages.append(data[pos:end])
        pos = end
    return pages


def ogg_page(template, sequence, packet_parts, continued):
    """A page with the serial of `template` holding the given byte strings; each part but the
    last ends a packet only when it is a whole packet (lacing < 255 at its end)."""
    lacing, body = bytearray(), b""
    for part, ends_packet in packet_parts:
        n = len(part)
        lacing += bytes([255] * (n // 255))
        if ends_packet:
            lacing.append(n % 255)
        else:
            assert n % 255 == 0
        body += part
    header = bytearray(template[:27])
    header[5] = 0x01 if continued else 0x00
    struct.pack_into("<Q", header, 6, 0)
    struct.pack_into("<I", header, 18, sequence)
    struct.pack_into("<I", header, 22, 0)
    header[26] = len(lacing)
    page = bytearray(bytes(header) + bytes(lacing) + body)
    struct.pack_into("<I", page, 22, ogg_crc(page))
    return bytes(page)


def ogg_packets(pages):
    packets, current = [], b""
    for page in pages:
        nsegs = page[26]
        lacing = page[27:27 + nsegs]
        pos = 27 + nsegs
        for n in lacing:
            current += page[pos:pos + n]
            pos += n
            if n < 255:
                packets.append(current)
                current = b""
    return packets


def split_comment_packet(path, split_after):
    """Rewrites the file so that the comment packet lies on two pages of its own, split after
    `split_after` bytes (a multiple of 255), and the setup header on a third."""
    pages = ogg_pages(path.read_bytes())
    packets = ogg_packets(pages)
    comment, setup = packets[1], packets[2]
    # The header pages after the first end where the setup header ends.
    header_pages, seen = 1, 0
    while seen < len(comment) + len(setup):
        page = pages[header_pages]
        seen += sum(page[27:27 + page[26]])
        header_pages += 1
    template = pages[1]
    new_pages = [
        pages[0],
        ogg_page(template, 1, [(comment[:split_after], False)], continued=False),
        ogg_page(template, 2, [(comment[split_after:], True)], continued=True),
        ogg_page(template, 3, [(setup, True)], continued=False),
    ]
    for i, page in enumerate(pages[header_pages:]):
        page = bytearray(page)
        struct.pack_into("<I", page, 18, 4 + i)
        struct.pack_into("<I", page, 22, 0)
        struct.pack_into("<I", page, 22, ogg_crc(page))
        new_pages.append(bytes(page))
    path.write_bytes(b"".join(new_pages))


def vendor_length():
    path = oggenc("vendor-probe.ogg")
    comment = ogg_packets(ogg_pages(path.read_bytes()))[1]
    path.unlink()
    return struct.unpack_from("<I", comment, 7)[0]


def make_ogg():
    oggenc("oggenc_tags.ogg", "-t", "Vorbis Title", "-a", "Vorbis Artist", "-l", "Vorbis Album",
           "-G", "Rock", "-N", "4")
    # Keys in any case, a title with trailing blanks, UTF-8 beyond Latin-1, a genre in lower case
    # and a track "7/12".
    vorbiscomment("vorbiscomment_case.ogg", [
        "artist=Mixed Case Artist", "Title=Trailing Blanks  ", "ALBUM=Ålbum 東京",
        "TRACKNUMBER=7/12", "genre=rock"])
    vorbiscomment("vorbiscomment_empty.ogg", [])
    # A 300-byte comment ahead of the others: only a whole 32-bit length keeps the walk in step.
    vorbiscomment("long_comment.ogg", [
        "COMMENT=" + "x" * 292, "ARTIST=After Long", "TITLE=Long Comment", "ALBUM=Long",
        "GENRE=Jazz", "TRACKNUMBER=2"])
    # A 6000-byte comment first: vorbiscomment puts the comment packet on several pages, and the
    # values come after the first 4096 bytes of the file.
    vorbiscomment("big_comment_pages.ogg", [
        "DESCRIPTION=" + "d" * 5988, "ARTIST=Far Artist", "TITLE=Far Title",
        "ALBUM=Far Album", "GENRE=Pop", "TRACKNUMBER=6"])
    # The comment packet split in two pages after 255 bytes, inside "ARTIST=": signature (7),
    # vendor length and vendor, comment count, then a comment padded so that the artist's key
    # starts 4 bytes before the split.
    padding = 255 - 4 - (7 + 4 + vendor_length() + 4 + 4 + len("COMMENT=") + 4)
    path = vorbiscomment("comment_split_pages.ogg", [
        "COMMENT=" + "p" * padding, "ARTIST=Split Artist", "TITLE=Split Title",
        "ALBUM=Split Album", "GENRE=Blues", "TRACKNUMBER=1"])
    split_comment_packet(path, 255)


def make_writer_ogg():
    """Files for the comment writer: each path it takes, on real encoders' and taggers' output."""
    # Several audio pages after the header (the pages a grown header moves or renumbers).
    path = out("ogg/writer_noise.ogg")
    run("oggenc", "-Q", "-q", "-1", "-s", "20061", "-t", "Noise Title", "-a", "Noise Artist",
        "-l", "Noise Album", "-G", "Jazz", "-N", "3", "-o", str(path), str(noise_wav(4)))
    # A cover picture as a METADATA_BLOCK_PICTURE comment: mutagen lays the comment packet out
    # on several pages of about 4 KB.
    path = out("ogg/writer_picture.ogg")
    path.write_bytes(out("ogg/writer_noise.ogg").read_bytes())
    picture = Picture()
    picture.type, picture.mime, picture.desc = 3, "image/png", "cover"
    picture.data = bytes((i * 131 + 7) % 251 for i in range(6000))
    tags = OggVorbis(str(path))
    tags["METADATA_BLOCK_PICTURE"] = [base64.b64encode(picture.write()).decode("ascii")]
    tags.save()
    # A filler left by an earlier update, a title in lower case and a second artist.
    vorbiscomment("writer_filler.ogg", [
        "title=Filled", "ARTIST=Filler Artist", "FILLER=" + " " * 40, "ALBUM=Filler Album",
        "Artist=Second Artist"])
    # 50 comments: more than the writer edits.
    vorbiscomment("writer_50_comments.ogg", [f"COMMENT={i}" for i in range(50)])
    # One long comment: oggenc puts the comment and setup packets on one page of nearly 255
    # segments, so a little growth needs more segments than a page has.
    path = out("ogg/writer_full_page.ogg")
    run("oggenc", "-Q", "-q", "-1", "-s", "20061", "-c", "DESCRIPTION=" + "d" * 62150,
        "-t", "Full Page", "-o", str(path), str(silence_wav()))
    segments = ogg_pages(path.read_bytes())[1][26]
    assert 250 <= segments <= 254, segments


# ---------------------------------------------------------------------------------------------
# FLAC and Opus

def quiet_noise_wav(seconds):
    """Soft seeded noise: FLAC cannot squeeze it below the least song size (1024 bytes), yet
    the file stays small."""
    path = WORK / f"quiet-noise-{seconds}.wav"
    if not path.exists():
        run("ffmpeg", "-y", "-f", "lavfi", "-i", "anoisesrc=r=8000:a=0.004:seed=5", "-ac", "1",
            "-t", str(seconds), "-f", "wav", str(path))
    return path


def ffmpeg_flac(name, *metadata):
    """ffmpeg's flac encoder: STREAMINFO, VORBIS_COMMENT (its keys as given), 8 KB of PADDING."""
    path = out(f"flac/{name}")
    args = []
    for m in metadata:
        args += ["-metadata", m]
    run("ffmpeg", "-y", "-i", str(quiet_noise_wav(0.4)), "-c:a", "flac", "-fflags", "+bitexact",
        *args, str(path))
    return path


def flac_blocks(data):
    """The metadata blocks after the marker: (type, body) each, and where the audio starts."""
    assert data[:4] == b"fLaC"
    blocks, pos = [], 4
    while True:
        head = data[pos]
        length = int.from_bytes(data[pos + 1:pos + 4], "big")
        blocks.append((head & 0x7F, data[pos + 4:pos + 4 + length]))
        pos += 4 + length
        if head & 0x80:
            return blocks, pos


def flac_without(path, block_types):
    """Rewrites the FLAC file without the blocks of these types."""
    data = path.read_bytes()
    blocks, audio = flac_blocks(data)
    kept = [(t, body) for t, body in blocks if t not in block_types]
    meta = b""
    for i, (t, body) in enumerate(kept):
        meta += bytes([t | (0x80 if i == len(kept) - 1 else 0)]) + len(body).to_bytes(3, "big")
        meta += body
    path.write_bytes(b"fLaC" + meta + data[audio:])


def png(width, height):
    """A real PNG of pseudo-random pixels, which do not compress: about 3 bytes a pixel."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    rows = b"".join(b"\0" + bytes((x * 131 + y * 71 + (x * y) % 97) % 251
                                   for x in range(width * 3)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def cover():
    picture = Picture()
    picture.type, picture.mime, picture.desc = 3, "image/png", "cover"
    picture.width, picture.height, picture.depth = 120, 110, 24
    picture.data = png(120, 110)
    return picture


def make_flac():
    # ffmpeg writes the keys in lower case.
    ffmpeg_flac("ffmpeg_tags.flac", "title=FLAC Title", "artist=FLAC Artist",
                "album=FLAC Album", "genre=Jazz", "track=5")
    # flac's own encoder, with its tags given as they come: mixed case, two artists, UTF-8,
    # a track "7/12", a genre in lower case.
    path = out("flac/flac_case.flac")
    run("flac", "--silent", "-f", "--no-seektable", "-T", "Title=Case Title  ",
        "-T", "artist=First Artist", "-T", "ARTIST=Second Artist", "-T", "aLbUm=Ålbum 東京",
        "-T", "TrackNumber=7/12", "-T", "genre=rock", "-o", str(path), str(quiet_noise_wav(0.4)))
    # A big cover picture ahead of the comments, replay gain among them (mutagen).
    path = out("flac/mutagen_picture.flac")
    path.write_bytes(out("flac/ffmpeg_tags.flac").read_bytes())
    flac_without(path, {4})
    tags = FLAC(str(path))
    tags.add_picture(cover())
    tags["TITLE"] = "Picture Title"
    tags["ARTIST"] = "Picture Artist"
    tags["REPLAYGAIN_TRACK_GAIN"] = "-6.50 dB"
    tags["REPLAYGAIN_TRACK_PEAK"] = "0.98765"
    tags.save()
    data = path.read_bytes()
    blocks, _ = flac_blocks(data)
    assert [t for t, _ in blocks].index(6) < [t for t, _ in blocks].index(4), blocks
    # No VORBIS_COMMENT block, no PADDING: the writer must add the block and rewrite.
    path = out("flac/no_comments.flac")
    path.write_bytes(out("flac/ffmpeg_tags.flac").read_bytes())
    flac_without(path, {1, 4})
    # An ID3v2 tag in front of the marker (mutagen writes one at the start of any file).
    path = out("flac/id3_before.flac")
    path.write_bytes(out("flac/ffmpeg_tags.flac").read_bytes())
    tag = ID3()
    tag.add(TIT2(encoding=3, text="ID3 Title"))
    tag.save(str(path), v2_version=3)


def ffmpeg_opus(path, title, track):
    # ffmpeg's libopus encoder and Ogg muxer, keys in lower case.
    run("ffmpeg", "-y", "-i", str(quiet_noise_wav(2.0)), "-c:a", "libopus", "-b:a", "8k",
        "-fflags", "+bitexact", "-flags:a", "+bitexact", "-metadata", f"title={title}",
        "-metadata", "artist=Opus Artist", "-metadata", "album=Opus Album",
        "-metadata", "genre=Blues", "-metadata", f"track={track}", str(path))


def make_opus():
    # ffmpeg's libopus encoder and Ogg muxer, keys in lower case.
    ffmpeg_opus(out("opus/ffmpeg_tags.opus"), "Opus Title", 9)
    # opusenc: mixed-case keys, two artists, UTF-8, padding after the comments.
    path = out("opus/opusenc_case.opus")
    run("opusenc", "--quiet", "--serial", "20061", "--bitrate", "8", "--title", "Case Title",
        "--comment", "Artist=First Artist", "--comment", "ARTIST=Second Artist",
        "--comment", "album=Ålbum 東京", "--comment", "TrackNumber=3/10",
        "--comment", "GENRE=pop", str(quiet_noise_wav(2.0)), str(path))
    # A cover picture of 40 KB: the comment packet spans many pages (mutagen).
    path = out("opus/mutagen_picture.opus")
    path.write_bytes(out("opus/ffmpeg_tags.opus").read_bytes())
    tags = OggOpus(str(path))
    kept = list(tags.items())
    tags.clear()
    # The picture ahead of the values, so that a reader walks past it to reach them.
    tags["METADATA_BLOCK_PICTURE"] = [base64.b64encode(cover().write()).decode("ascii")]
    for key, values in kept:
        tags[key] = values
    tags["R128_TRACK_GAIN"] = "-1234"
    tags.save()
    # No comments at all, only the vendor string.
    path = out("opus/no_comments.opus")
    path.write_bytes(out("opus/ffmpeg_tags.opus").read_bytes())
    tags = OggOpus(str(path))
    tags.delete()


def make_opus_in_ogg():
    # Opus audio in a file named ".ogg", as ffmpeg writes it when told that name.
    ffmpeg_opus(out("opus/ffmpeg_opus_named.ogg"), "Named Ogg", 4)


# ---------------------------------------------------------------------------------------------
# Library database file (a seed for the reader's fuzzing)

def make_library():
    # Version line, totals line (songs, MP3, WMA, Ogg), then one song line per song: artist,
    # album, title, size, file time high and low, type, sort order, track, genre, path.
    songs = [
        ("Lame Artist", "Lame Album", "Quiet Title", 1280, "mp3", 1, 3, "Rock",
         "\\Music\\lame_id3v1.mp3"),
        ("Mutagen Artist", "ASF Album", "Ωmega 東京", 5009, "wma", 1, 5, "Jazz",
         "\\Music\\mutagen_track_dword.wma"),
        ("Unknown", "Unknown", "vorbiscomment_empty", 2440, "ogg", 2, -1, "  None",
         "\\Music\\Ogg\\vorbiscomment_empty.ogg"),
    ]
    lines = ["V\t1.0\t1.94", "T\t3\t1\t1\t1"]
    for artist, album, title, size, kind, order, track, genre, path in songs:
        lines.append("\t".join(["S", artist, album, title, str(size), "30912345", "123456789",
                                kind, str(order), str(track), genre, path]))
    out("library/Marrowtune.tsv").write_bytes(("\r\n".join(lines) + "\r\n").encode("utf-8"))


def versions():
    def first_line(*args):
        try:
            r = subprocess.run(args, capture_output=True, text=True)
        except FileNotFoundError:
            return f"{args[0]}: not installed"
        return ((r.stdout or r.stderr).strip().splitlines() or ["?"])[0]
    import mutagen
    return [first_line("lame", "--version"), first_line("ffmpeg", "-version"),
            first_line("oggenc", "--version"), first_line("vorbiscomment", "--version"),
            first_line("flac", "--version"), first_line("opusenc", "--version"),
            f"mutagen {mutagen.version_string}"]


GROUPS = {
    "mp3": [make_mp3, make_writer_mp3, make_edit_mp3],
    "wma": [make_wma, make_writer_wma, make_edit_wma],
    "ogg": [make_ogg, make_writer_ogg],
    "flac": [make_flac],
    "opus": [make_opus],
    "opus_in_ogg": [make_opus_in_ogg],
    "library": [make_library],
}


def main():
    os.environ["LC_ALL"] = "C.UTF-8"
    for group in sys.argv[1:] or GROUPS:
        for make in GROUPS[group]:
            make()
    print("\n".join(versions()))
    total = sum(p.stat().st_size for p in OUT.rglob("*")
                if p.suffix in (".mp3", ".wma", ".ogg", ".flac", ".opus"))
    print(f"{total} bytes of fixtures", file=sys.stderr)


if __name__ == "__main__":
    main()
