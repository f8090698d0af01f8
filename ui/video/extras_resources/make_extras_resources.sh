#!/bin/sh
# Makes the pictures of the snapshot countdown (a white number with a soft shadow, 1 to 5) and the shutter sound
# (a short double click of filtered noise, 16-bit stereo at 44100 Hz, the sound server's format). Run it in this
# folder; the results are kept in the tree.
set -e
font=/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf
for n in 1 2 3 4 5; do
    convert -size 220x220 xc:none -font "$font" -pointsize 180 -gravity center \
        \( +clone -fill black -annotate +0+6 "$n" -blur 0x8 -channel A -evaluate multiply 0.6 +channel \) \
        -composite -fill white -annotate +0+0 "$n" "PNG32:$n.png"
done
sox -n -r 44100 -c 2 -b 16 click1.wav synth 0.045 whitenoise fade q 0.002 0.045 0.04 highpass 1200 gain -6
sox -n -r 44100 -c 2 -b 16 gap.wav trim 0 0.06
sox -n -r 44100 -c 2 -b 16 click2.wav synth 0.07 brownnoise fade q 0.002 0.07 0.06 highpass 400 gain -3
sox click1.wav gap.wav click2.wav snapshot_shutter.wav norm -3
rm -f click1.wav gap.wav click2.wav
