#!/usr/bin/env bash
# Regenerates the ARJ fixtures with Debian's arj (apt-get install arj). The sources are made here from a
# fixed seed; each .arj holds one of them as its only member, and the tests compare the two.
set -euo pipefail
cd "$(dirname "$0")"
command -v arj >/dev/null || { echo "needs arj (apt-get install arj)" >&2; exit 1; }
python3 - <<'PY'
import random
r = random.Random(7)
words = [b"castle", b"forest", b"tile", b"Vykran", b"\x90\xed\x93\xac", b"\x96\x82\x96\x40", b"HP", b"gate", b"  "]
text = b""
while len(text) < 60000:
    text += b" ".join(r.choice(words) for _ in range(r.randint(3, 14))) + b"\r\n"
open("text.bin", "wb").write(text[:60000])
tiles = bytearray()
while len(tiles) < 30000:
    colour = r.randrange(65536)
    for _ in range(r.randint(1, 40)):
        tiles += bytes((colour & 255, colour >> 8)) if r.random() < 0.9 else bytes((r.randrange(256), r.randrange(256)))
open("tiles.bin", "wb").write(bytes(tiles[:30000]))
open("empty.bin", "wb").write(b"")
open("noise.bin", "wb").write(bytes(r.randrange(256) for _ in range(4096)))
PY
rm -f ./*.arj
TZ=UTC arj a -y -m1 text_m1.arj text.bin >/dev/null
TZ=UTC arj a -y -m2 text_m2.arj text.bin >/dev/null
TZ=UTC arj a -y -m3 text_m3.arj text.bin >/dev/null
TZ=UTC arj a -y -m1 tiles_m1.arj tiles.bin >/dev/null
TZ=UTC arj a -y -m3 tiles_m3.arj tiles.bin >/dev/null
TZ=UTC arj a -y -m1 empty_m1.arj empty.bin >/dev/null
TZ=UTC arj a -y -m1 noise_m1.arj noise.bin >/dev/null  # incompressible: arj stores it (method 0)
TZ=UTC arj a -y -m4 text_m4.arj text.bin >/dev/null    # method 4, which the reader refuses
for f in ./*.arj; do
  printf '%s method %d\n' "$f" "$(od -An -tu1 -j$(( $(od -An -tu2 -j2 -N2 "$f") + 8 + 2 + 4 + 5 )) -N1 "$f")"
done
