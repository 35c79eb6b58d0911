#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes MP3 files with hostile tags into OUT_DIR, each made of its tag and
the frames of AUDIO (an MP3 file) when given:

  bomb.mp3           ID3v2.3: a compressed TIT2 that inflates to 2 GiB (2 MB)
  picture-bomb.mp3   ID3v2.3: a compressed APIC that inflates to 256 MiB
  title-70000.mp3    ID3v2.3: a TIT2 of 70,000 bytes
  title-1000000.mp3  ID3v2.3: a TIT2 of 1,000,000 bytes
  combining.mp3      ID3v2.4: a UTF-8 TIT2 of "a" and 32,000 combining acutes
  combining-ape.mp3  APEv2: a TITLE of "a", 100,000 combining acutes and "b"
  long-ape.mp3       APEv2: a TITLE of 1,000,000 letters

Every other frame is small and plain (TPE1 "Hostile"). Made at test time, in a
second, rather than kept as big files."""
import struct
import sys
import zlib

MIB = 1 << 20


def syncsafe(n):
    return bytes((n >> s) & 0x7F for s in (21, 14, 7, 0))


def frame(version, frame_id, body, compressed=False):
    flags = b"\x00\x80" if compressed and version == 3 else b"\x00\x00"
    size = syncsafe(len(body)) if version == 4 else struct.pack(">I", len(body))
    return frame_id + size + flags + body


def id3v2(version, frames):
    body = b"".join(frames)
    return b"ID3" + bytes([version, 0, 0]) + syncsafe(len(body)) + body


def zeros_deflated(total):
    """A zlib stream of `total` zero bytes (a whole number of MiB), made from
    one compressed MiB repeated: after a full flush, each MiB of zeros
    compresses to the same bytes."""
    c = zlib.compressobj(9)
    z = bytes(MIB)
    first = c.compress(z) + c.flush(zlib.Z_FULL_FLUSH)
    again = c.compress(z) + c.flush(zlib.Z_FULL_FLUSH)
    end = c.flush()[:-4]  # its checksum is of 2 MiB: the stream's own follows
    adler = ((total % 65521) << 16) | 1  # Adler-32 of zeros: a = 1, b = count
    return first + again * (total // MIB - 1) + end + struct.pack(">I", adler)


def compressed_body(inflated):
    # ID3v2.3: the size once inflated (the bomb tells the truth), then zlib.
    return struct.pack(">I", inflated) + zeros_deflated(inflated)


def ape(items):
    body = b"".join(
        struct.pack("<II", len(v), 0) + k + b"\x00" + v for k, v in items
    )
    footer = b"APETAGEX" + struct.pack("<IIII", 2000, len(body) + 32, len(items), 0)
    return body + footer + bytes(8)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: hostile_tags.py OUT_DIR [AUDIO.mp3]")
    out = sys.argv[1]
    audio = open(sys.argv[2], "rb").read() if len(sys.argv) == 3 else b""
    artist = frame(3, b"TPE1", b"\x00Hostile")
    acute = "\u0301".encode()
    files = {
        "bomb.mp3": id3v2(3, [artist, frame(3, b"TIT2", compressed_body(2048 * MIB), True)])
        + audio,
        "picture-bomb.mp3": id3v2(
            3,
            [
                frame(3, b"TIT2", b"\x00Picture bomb"),
                frame(3, b"APIC", compressed_body(256 * MIB), True),
            ],
        )
        + audio,
        "title-70000.mp3": id3v2(3, [artist, frame(3, b"TIT2", b"\x00" + b"t" * 69999)]) + audio,
        "title-1000000.mp3": id3v2(3, [artist, frame(3, b"TIT2", b"\x00" + b"t" * 999999)])
        + audio,
        "combining.mp3": id3v2(
            4, [frame(4, b"TPE1", b"\x03Hostile"), frame(4, b"TIT2", b"\x03a" + acute * 32000)]
        )
        + audio,
        "combining-ape.mp3": audio
        + ape([(b"ARTIST", b"Hostile"), (b"TITLE", b"a" + acute * 100000 + b"b")]),
        "long-ape.mp3": audio + ape([(b"ARTIST", b"Hostile"), (b"TITLE", b"x" * 1000000)]),
    }
    for name, data in files.items():
        with open(f"{out}/{name}", "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
