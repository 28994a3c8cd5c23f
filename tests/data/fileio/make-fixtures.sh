#!/bin/sh
# Rebuilds the image fixtures of the file-format tests with ImageMagick 6 (/usr/bin/convert),
# and beside each one the RGBA bytes that ImageMagick itself reads from it (*.rgba).
set -e
cd "$(dirname "$0")"
C=/usr/bin/convert
X="-define png:exclude-chunk=tIME,tEXt,zTXt"
B=/tmp/morvane-fixture-base.png
$C -size 13x7 xc: -sparse-color Bilinear '0,0 red 12,0 lime 0,6 blue 12,6 white' $B

$C $B $X PNG24:png_rgb8.png
$C $B $X PNG48:png_rgb16.png
$C $B -alpha set -channel A -fx 'i/w' +channel $X PNG32:png_rgba8.png
$C $B -alpha set -channel A -fx 'j/h' +channel $X PNG64:png_rgba16.png
$C $B -colorspace gray $X -define png:color-type=0 -define png:bit-depth=8 png_grey8.png
$C $B -colorspace gray -depth 16 $X -define png:color-type=0 -define png:bit-depth=16 png_grey16.png
$C $B -colorspace gray -depth 4 $X -define png:color-type=0 -define png:bit-depth=4 png_grey4.png
$C $B -colorspace gray -depth 2 $X -define png:color-type=0 -define png:bit-depth=2 png_grey2.png
$C $B -colorspace gray -threshold 50% $X -define png:color-type=0 -define png:bit-depth=1 png_grey1.png
$C $B -colorspace gray -alpha set -channel A -fx 'i/w' +channel -depth 8 $X \
    -define png:color-type=4 png_greyalpha8.png
$C $B +dither -colors 4 $X -define png:color-type=3 -define png:bit-depth=2 png_pal2.png
$C $B +dither -colors 12 $X -define png:color-type=3 -define png:bit-depth=4 png_pal4.png
$C $B +dither -colors 40 $X PNG8:png_pal8.png
$C $B +dither -colors 6 -alpha set -channel A -fx 'i<4?0:(i<8?0.5:1)' +channel $X \
    PNG8:png_pal8_trns.png
# png_pal8_alphas.png (3 x 1: red, green and blue entries with alphas 0, 154 and 77) is kept as
# written by hand: ImageMagick gives a palette's entries only alphas of 0 and 255.
$C $B -fill '#FF0000' -draw 'rectangle 0,0 2,2' -transparent '#FF0000' -depth 8 $X \
    -define png:color-type=2 png_rgb8_key.png
# png_rgb8_plte_key.png is png_rgb8_key.png with a suggested palette (a PLTE chunk of red, green
# and blue) put before its tRNS chunk by hand: ImageMagick writes no palette into a colour image.
$C $B -interlace PNG $X PNG24:png_rgb8_interlaced.png
$C $B -units PixelsPerInch -density 300 $X PNG24:png_rgb8_300dpi.png

$C $B -quality 90 jpg_ycbcr.jpg
$C $B -colorspace gray -quality 90 jpg_grey.jpg
$C $B -quality 90 -interlace JPEG jpg_progressive.jpg
$C $B -units PixelsPerCentimeter -density 2 -quality 90 jpg_2dpcm.jpg
$C $B -colorspace cmyk -quality 90 jpg_cmyk.jpg

$C $B +dither -colors 16 gif_plain.gif
$C $B +dither -colors 16 -interlace GIF gif_interlaced.gif
$C $B +dither -colors 8 -alpha set -channel A -fx 'i<3?0:1' +channel gif_transparent.gif
$C $B \( -size 5x4 xc:red -repage +4+2 \) +dither -colors 8 -set dispose none gif_animated.gif
$C -size 5x3 xc:blue -repage 13x7+6+3 -interlace GIF gif_offset_interlaced.gif

for f in png_*.png jpg_ycbcr.jpg jpg_grey.jpg jpg_progressive.jpg jpg_2dpcm.jpg gif_plain.gif gif_interlaced.gif gif_transparent.gif gif_animated.gif; do
    $C "$f[0]" -depth 8 "rgba:${f%.*}.rgba"
done
rm -f $B
