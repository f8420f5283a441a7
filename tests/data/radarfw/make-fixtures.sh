#!/usr/bin/env bash
# Makes the radar firmware fixtures: S-records written by srec_cat (Debian
# package srecord), scrambled into .frm files by tools/frm-scramble with the
# default key, and srec_cat's own binary of each, filled with 0xFF to 64 KiB,
# as the image the reader must produce. Run from anywhere; writes beside itself.
set -euo pipefail
cd "$(dirname "$0")"
scramble=../../../tools/frm-scramble
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Firmware-like bytes (a fixed pseudo-random sequence, so reruns match).
python3 - "$tmp/source.bin" <<'PY'
import sys
x, out = 12345, bytearray()
for _ in range(8192):
    x = (1103515245 * x + 12345) % 2**31
    out.append((x >> 16) & 0xFF)
open(sys.argv[1], "wb").write(out)
PY

# Three pieces: pages 0-5 (ending mid-page), part of page 41, all of page 127.
pieces=(
  "$tmp/source.bin" -binary -crop 0 0x0A37
  "$tmp/source.bin" -binary -crop 0x1000 0x10FF -offset 0x4201
  "$tmp/source.bin" -binary -crop 0x1800 0x1A00 -offset 0xE600
)
srec() { srec_cat "$@" -execution-start-address=0; }

srec "${pieces[@]}" -o s1.srec -motorola -address-length=2
srec "${pieces[@]}" -o s2-crlf.srec -motorola -address-length=3 -line-termination=crlf
srec "${pieces[@]}" -o s3.srec -motorola -address-length=4 -line-length=78
srec "$tmp/source.bin" -binary -crop 0x0100 0x0300 -offset 0xFD00 -o page127.srec -motorola -address-length=2
for f in s1 s2-crlf s3 page127; do
  srec_cat "$f.srec" -motorola -fill 0xFF 0 0x10000 -o "$f.bin" -binary
done

# Refusals. Header and end only: no data.
: > "$tmp/empty.bin"
srec "$tmp/empty.bin" -binary -o no-data.srec -motorola -address-length=2
# The third line's checksum one too high, and the third line one data byte
# short of its count.
python3 - <<'PY2'
lines = open("s1.srec").read().split("\n")
bad = list(lines)
bad[2] = bad[2][:-2] + "%02X" % ((int(bad[2][-2:], 16) + 1) % 256)
open("bad-checksum.srec", "w").write("\n".join(bad))
short = list(lines)
short[2] = short[2][:12] + short[2][14:]
open("bad-length.srec", "w").write("\n".join(short))
PY2
# Data from 0xFFF8 to 0x10007: past the 64 KiB image.
srec "$tmp/source.bin" -binary -crop 0 16 -offset 0xFFF8 -o beyond-64k.srec -motorola -address-length=3

for f in *.srec; do
  "$scramble" "$f" "${f%.srec}.frm"
done
