#!/usr/bin/python3
"""Kills tag edits at random moments and counts what they leave.

For each of three songs (an MP3 with a 5 MB cover and no padding, an MP3 with a 2 MB cover and
2048 bytes of padding, an Ogg Vorbis file with a 200 KB picture comment over many pages edited
to a shorter title), `marrowtune-cli tags PATH --title ...` is started on a fresh copy of a
device that holds the song and its library, and killed with SIGKILL after 0 to 30 ms. The song
is then the old file, the new one (as an edit that is not killed makes it), or broken. The
temporary files left anywhere in the device and beside the registry are counted right after
the kill, and again after the next run (a `rebuild`), which must have removed them all.

The "rebuild" scenario kills `rebuild` of a device of 1000 songs, one of them touched before
each run, so the run rewrites the tag cache and the library file: the library file is then
the old one, the new one (as the next, unkilled rebuild writes it) or broken, and the library
that next rebuild builds from the cache must equal a full read's.

Usage: /usr/bin/python3 tools/tag_kill_loop.py [--cli build/marrowtune-cli] [--runs 200]
       [--max-delay-ms 30] [--seed 1] [--only mp3-5mb|mp3-padded|ogg-picture|rebuild]
Needs python3-mutagen (Debian's, hence /usr/bin/python3), ffmpeg, lame and oggenc.
"""

import argparse
import base64
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from mutagen.flac import Picture
from mutagen.id3 import APIC, ID3, TALB, TCON, TIT2, TPE1, TRCK
from mutagen.oggvorbis import OggVorbis

TOP = Path(__file__).resolve().parent.parent
TEMPORARY_PREFIX = ".marrowtune-"


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def pseudo_random_bytes(count, seed):
    # Incompressible enough to look like a picture, and the same on every run.
    return random.Random(seed).randbytes(count)


def silence_wav(work, seconds):
    path = work / f"silence-{seconds}.wav"
    run("ffmpeg", "-y", "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", str(seconds),
        "-f", "wav", str(path))
    return path


def mp3_with_cover(work, path, cover_bytes, padding):
    run("lame", "--quiet", "-b", "8", "-m", "m", str(silence_wav(work, 5)), str(path))
    tags = ID3()
    for frame in (TIT2(encoding=3, text="Old"), TPE1(encoding=3, text="Kill Artist"),
                  TALB(encoding=3, text="Kill Album"), TCON(encoding=3, text="Rock"),
                  TRCK(encoding=3, text="3")):
        tags.add(frame)
    tags.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="cover",
                  data=pseudo_random_bytes(cover_bytes, 1)))
    tags.save(str(path), v2_version=3, v1=2, padding=lambda info: padding)


def ogg_with_picture(work, path, comment_bytes):
    run("ffmpeg", "-y", "-f", "lavfi", "-i", "anoisesrc=r=8000:a=0.3:seed=5", "-ac", "1",
        "-t", "10", "-f", "wav", str(work / "noise.wav"))
    run("oggenc", "-Q", "-q", "-1", "-t", "An Old Title Longer Than The New One",
        "-a", "Kill Artist", "-l", "Kill Album", "-G", "Rock", "-N", "3", "-o", str(path),
        str(work / "noise.wav"))
    picture = Picture()
    picture.type, picture.mime, picture.desc = 3, "image/jpeg", "cover"
    picture.data = pseudo_random_bytes(comment_bytes * 3 // 4, 2)
    tags = OggVorbis(str(path))
    tags["METADATA_BLOCK_PICTURE"] = [base64.b64encode(picture.write()).decode("ascii")]
    tags.save()


def ogg_page_count(data):
    return data.count(b"OggS")


SCENARIOS = {
    "mp3-5mb": ("song.mp3", lambda work, path: mp3_with_cover(work, path, 5 << 20, 0),
                "New Title Much Longer"),
    "mp3-padded": ("song.mp3", lambda work, path: mp3_with_cover(work, path, 2 << 20, 2048),
                   "New Title Much Longer"),
    "ogg-picture": ("song.ogg", lambda work, path: ogg_with_picture(work, path, 200 << 10),
                    "Short"),
}


class Device:
    """A device root with the song in \\Music, its registry and library, made once and copied
    afresh for every run."""

    def __init__(self, cli, work, name, make):
        self.cli = cli
        self.template = work / "template"
        music = self.template / "root" / "Music"
        music.mkdir(parents=True)
        self.name = name
        make(work, music / name)
        self.old = (music / name).read_bytes()
        subprocess.run(self.command(self.template, "rebuild"), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def command(self, place, *arguments):
        return [str(self.cli), "--root", str(place / "root"), "--registry",
                str(place / "registry.reg"), *arguments]

    def fresh_copy(self, place):
        if place.exists():
            shutil.rmtree(place)
        shutil.copytree(self.template, place)

    def song(self, place):
        return place / "root" / "Music" / self.name

    def temporaries(self, place):
        return temporaries(place)

    def next_run(self, place):
        result = subprocess.run(self.command(place, "rebuild"), stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            sys.exit(f"the run after a kill fails ({result.returncode}): {result.stderr}")


def temporaries(place):
    return [p for p in place.rglob(TEMPORARY_PREFIX + "*") if p.is_file()]


def tags_command(device, place, title):
    return device.command(place, "tags", "\\Music\\" + device.name, "--title", title,
                          "--file-tags", "on")


def new_file(device, work, title):
    place = work / "unkilled"
    device.fresh_copy(place)
    result = subprocess.run(tags_command(device, place, title), stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit(f"the edit itself fails ({result.returncode}): {result.stderr}")
    new = device.song(place).read_bytes()
    if new == device.old:
        sys.exit("the edit changes nothing")
    return new


def new_counts():
    return {"old": 0, "new": 0, "broken": 0, "temporaries": 0, "temporary bytes": 0,
            "left after next run": 0}


def kill(command, max_delay, rng):
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(rng.uniform(0, max_delay) / 1000)
    process.send_signal(signal.SIGKILL)
    process.wait()


def count_temporaries(counts, place):
    left = temporaries(place)
    counts["temporaries"] += len(left)
    counts["temporary bytes"] += sum(p.stat().st_size for p in left)


def kill_loop(device, work, title, new, runs, max_delay, rng):
    counts = new_counts()
    place = work / "run"
    for _ in range(runs):
        device.fresh_copy(place)
        kill(tags_command(device, place, title), max_delay, rng)
        now = device.song(place).read_bytes()
        counts["old" if now == device.old else "new" if now == new else "broken"] += 1
        count_temporaries(counts, place)
        device.next_run(place)
        counts["left after next run"] += len(temporaries(place))
    return counts


class RebuildDevice:
    """One device of many songs and its registry, kept from run to run; before each run one
    song gets another modification time (in the past, so the reader does not wait for it to
    settle) and the run rewrites the tag cache and the library file."""

    SONGS = 1000

    def __init__(self, cli, work):
        self.cli = cli
        self.place = work / "rebuild"
        music = self.place / "root" / "Music"
        music.mkdir(parents=True)
        song = TOP / "tests" / "fixtures" / "mp3" / "lame_id3v1.mp3"
        for i in range(self.SONGS):
            shutil.copyfile(song, music / f"song{i:04}.mp3")
        self.library = self.place / "root" / "My Documents" / "Marrowtune.tsv"
        self.run("rebuild")

    def command(self, *arguments):
        return [str(self.cli), "--root", str(self.place / "root"), "--registry",
                str(self.place / "registry.reg"), *arguments]

    def run(self, *arguments):
        result = subprocess.run(self.command(*arguments), stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            sys.exit(f"{arguments[0]} fails ({result.returncode}): {result.stderr}")

    def touch(self, round_number):
        song = self.place / "root" / "Music" / f"song{round_number % self.SONGS:04}.mp3"
        moment = 1_500_000_000 + round_number
        os.utime(song, (moment, moment))
        time.sleep(0.1)  # its status change settles

    def rebuild_time_ms(self):
        self.touch(-1)
        start = time.monotonic()
        self.run("rebuild")
        return (time.monotonic() - start) * 1000


def rebuild_kill_loop(device, runs, max_delay, rng):
    counts = new_counts()
    for round_number in range(runs):
        device.touch(round_number)
        before = device.library.read_bytes()
        kill(device.command("rebuild"), max_delay, rng)
        killed = device.library.read_bytes() if device.library.exists() else b""
        count_temporaries(counts, device.place)
        device.run("rebuild")
        counts["left after next run"] += len(temporaries(device.place))
        new = device.library.read_bytes()
        # The next rebuild took what the killed one left in the cache: a full read must agree.
        device.run("rebuild", "--no-tag-cache")
        full = device.library.read_bytes()
        whole = full == new and killed in (before, new)
        counts["broken" if not whole else "old" if killed == before else "new"] += 1
    return counts


def print_counts(key, runs, counts, detail=""):
    print(f"{key:<14} {runs:>4} {counts['old']:>4} {counts['new']:>4} "
          f"{counts['broken']:>7}  {counts['temporaries']:>11} "
          f"({counts['temporary bytes']}) {counts['left after next run']:>5}{detail}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", type=Path, default=TOP / "build" / "marrowtune-cli")
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--max-delay-ms", type=float, default=30)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--only", choices=sorted([*SCENARIOS, "rebuild"]))
    options = parser.parse_args()
    rng = random.Random(options.seed)
    print("scenario       runs  old  new  broken  temporaries (bytes)  left after next run")
    for key, (name, make, title) in SCENARIOS.items():
        if options.only and key != options.only:
            continue
        with tempfile.TemporaryDirectory(prefix="marrowtune-kill-") as folder:
            work = Path(folder)
            device = Device(options.cli.resolve(), work, name, make)
            new = new_file(device, work, title)
            counts = kill_loop(device, work, title, new, options.runs, options.max_delay_ms, rng)
            detail = f" ({ogg_page_count(device.old)} pages)" if name.endswith(".ogg") else ""
            print_counts(key, options.runs, counts, detail)
    if options.only in (None, "rebuild"):
        with tempfile.TemporaryDirectory(prefix="marrowtune-kill-") as folder:
            device = RebuildDevice(options.cli.resolve(), Path(folder))
            # Kills spread over the whole run, which takes longer than a tag edit.
            longest = max(options.max_delay_ms, 1.2 * device.rebuild_time_ms())
            counts = rebuild_kill_loop(device, options.runs, longest, rng)
            print_counts("rebuild", options.runs, counts, f" (kills within {longest:.0f} ms)")


if __name__ == "__main__":
    main()
