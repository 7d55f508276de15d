#!/usr/bin/env bash
# Makes the movie fixtures with Debian's ffmpeg: small AVI files of 312 x 184 in the codecs such games shipped
# with (Cinepak, Microsoft Video 1, uncompressed RGB, and the
# Motion JPEG the demo's movies are), with and without PCM sound, plus a few bad ones.
#
# Every picture is four flat quadrants whose colours are multiples of 8 (exact in 5-5-5 and 5-6-5), so a test
# knows what frame N shows:
#   top-left (L, 0, 0)   top-right (0, L, 0), L = 8 * (5N mod 32)
#   bottom-left (0, 0, 248)           bottom-right (248, 248, 248)
# The sound is a 440 Hz sine at an eighth of full scale.
#
# Usage: make.sh [OUTPUT_FOLDER]   (default: the folder of this script)
set -euo pipefail
out=${1:-$(dirname "$0")}
mkdir -p "$out"
ff() { ffmpeg -hide_banner -loglevel error -y -bitexact "$@"; }

picture() {  # size rate seconds
  echo "nullsrc=s=$1:r=$2:d=$3,format=gbrp,geq=r='if(lt(Y,H/2),if(lt(X,W/2),8*mod(5*N,32),0),if(lt(X,W/2),0,248))':g='if(lt(Y,H/2),if(lt(X,W/2),0,8*mod(5*N,32)),if(lt(X,W/2),0,248))':b='if(lt(Y,H/2),0,248)'"
}
sine() {  # rate seconds
  echo "sine=frequency=440:sample_rate=$1:duration=$2"
}

# Cinepak, 15 fps, 1.4 s (21 frames), with 16-bit mono PCM at 22,050 Hz, and without sound.
ff -f lavfi -i "$(picture 312x184 15 1.4)" -f lavfi -i "$(sine 22050 1.4)" \
  -c:v cinepak -c:a pcm_s16le "$out/cinepak_pcm.avi"
ff -f lavfi -i "$(picture 312x184 15 1.4)" -c:v cinepak "$out/cinepak.avi"
# Microsoft Video 1, 15 fps, 1.4 s, with 8-bit mono PCM at 11,025 Hz, and without sound.
ff -f lavfi -i "$(picture 312x184 15 1.4)" -f lavfi -i "$(sine 11025 1.4)" \
  -c:v msvideo1 -c:a pcm_u8 "$out/msvideo1_pcm.avi"
ff -f lavfi -i "$(picture 312x184 15 1.4)" -c:v msvideo1 "$out/msvideo1.avi"
# Motion JPEG (planar YUV 4:2:0, full range), 15 fps, 1.4 s, as the demo builder encodes its movies.
ff -f lavfi -i "$(picture 312x184 15 1.4)" -c:v mjpeg -q:v 3 -pix_fmt yuvj420p "$out/mjpeg.avi"
# Uncompressed 24-bit RGB: 3 frames a second for 1 s (a raw frame is 172 KB), with 16-bit PCM.
ff -f lavfi -i "$(picture 312x184 3 1)" -f lavfi -i "$(sine 22050 1)" \
  -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le "$out/rgb24_pcm.avi"

# Bad input: a frame larger than the movie area (400 x 300).
ff -f lavfi -i "$(picture 400x300 15 0.4)" -c:v msvideo1 "$out/large.avi"
# A file with a damaged picture in the middle: its chunk keeps its header and size, its data is overwritten.
cp "$out/cinepak.avi" "$out/damaged.avi"
chunk=$(grep -obUa 00dc "$out/damaged.avi" | sed -n 7p | cut -d: -f1)
head -c 2000 /dev/zero | tr '\0' '\132' | dd of="$out/damaged.avi" bs=1 seek=$((chunk + 8)) conv=notrunc status=none
