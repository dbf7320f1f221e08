#!/usr/bin/env bash
# usage: round_trip.sh [EMULATOR] HOST
# The sample host of this target saves a picture with a thumbnail over an older file, and gets both back exactly.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'P5\n4 3\n255\nzokap rocks!' >in.pgm
echo older >file.jpg
"$@" save in.pgm file.jpg --format jpeg-444 --quality 0 --stamp in.pgm
"$@" load file.jpg out.pgm
"$@" stamp file.jpg stamp.pgm
cmp in.pgm out.pgm
cmp in.pgm stamp.pgm
