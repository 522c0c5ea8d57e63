#!/usr/bin/env bash
# Makes the BMP fixtures of the DIB reader's tests with ImageMagick, one per
# bit depth and header kind it writes, and beside each the pixels as
# ImageMagick itself reads them back (its txt: listing). Run from anywhere;
# the files are written next to this script and committed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
# The system's convert: a stand-in earlier on the PATH may shadow it.
convert=/usr/bin/convert
[ -x "$convert" ] || { echo "make_fixtures.sh: $convert is missing (Debian package imagemagick)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 77 colours: red-to-blue down the rows plus a green ramp across them; odd
# sizes, so every row of every depth is padded.
"$convert" -size 11x7 gradient:red-blue \( -size 7x11 gradient:black-lime -rotate 90 \) \
           -compose plus -composite -depth 8 "$work/rich.png"
"$convert" "$work/rich.png" -resize '7x5!' "$work/small.png"
"$convert" "$work/rich.png" -resize '9x5!' "$work/middle.png"

make() {  # name, source, writer (BMP2, BMP3, BMP), then the options that choose the depth
  local name=$1 source=$2 writer=$3
  shift 3
  "$convert" "$work/$source.png" "$@" "$writer:$name.bmp"
  "$convert" "$name.bmp" txt:- > "$name.txt"
}
make bits1      small  BMP3 -colors 2 -type Palette -compress none
make bits1core  small  BMP2 -colors 2 -type Palette
make bits4      small  BMP3 -colors 9 -type Palette -compress none
make bits4core  small  BMP2 -colors 9 -type Palette
make bits8      middle BMP3 -colors 40 -type Palette -compress none
make bits16     rich   BMP  -type TrueColor -define bmp:subtype=RGB555
make bits16x565 rich   BMP  -type TrueColor -define bmp:subtype=RGB565
make bits24     rich   BMP3 -type TrueColor
make bits24core rich   BMP2 -type TrueColor
make bits32     rich   BMP  -type TrueColorAlpha
