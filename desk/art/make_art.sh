#!/usr/bin/env bash
# Draws the program's artwork from scratch with ImageMagick and the Debian
# DejaVu fonts: the window icon, the intro and side pictures, the banner logo
# and the three hint cards. The PNG files are kept in the repository; run this
# again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
convert=/usr/bin/convert
fonts=/usr/share/fonts/truetype/dejavu
sans=$fonts/DejaVuSans.ttf
bold=$fonts/DejaVuSans-Bold.ttf
cyan='#3fe0f0'
shell='#0f5660'
light='#d8f6fa'
grey='#9fb4b8'

# The points of a flat-topped hexagon centred at x, y with radius r.
hexagon() {
  awk -v x="$1" -v y="$2" -v r="$3" 'BEGIN {
    for (i = 0; i < 6; i++) {
      a = 3.14159265 / 3 * i
      printf "%.1f,%.1f ", x + r * cos(a), y + r * sin(a)
    }
  }'
}

# A honeycomb of shell plates around x, y (the logo's turtle shell).
shell_plates() {
  local x=$1 y=$2 r=$3 draw=""
  local dx dy
  dx=$(awk -v r="$r" 'BEGIN { printf "%.1f", r * 1.5 }')
  dy=$(awk -v r="$r" 'BEGIN { printf "%.1f", r * 0.8660254 }')
  for step in "0 0" "0 -2" "0 2" "1 -1" "1 1" "-1 -1" "-1 1" "2 0" "-2 0" "2 -2" "-2 2" \
    "2 2" "-2 -2"; do
    set -- $step
    local cx cy
    cx=$(awk -v x="$x" -v d="$dx" -v s="$1" 'BEGIN { printf "%.1f", x + d * s }')
    cy=$(awk -v y="$y" -v d="$dy" -v s="$2" 'BEGIN { printf "%.1f", y + d * s }')
    draw+="polygon $(hexagon "$cx" "$cy" "$r") "
  done
  echo "$draw"
}

# Window icon, 16 x 16, 16 colours: a cyan shell plate with a tick.
$convert -size 16x16 xc:black -fill "$shell" -stroke "$cyan" -strokewidth 1 \
  -draw "polygon $(hexagon 7.5 7.5 7)" \
  -stroke white -strokewidth 2 -fill none -draw "polyline 4,8 7,11 12,4" \
  -colors 16 PNG8:icon.png

# Notification-area icon, 32 x 32, 16 colours: the same plate and tick, drawn at twice the
# size, on a transparent background so it suits light and dark panels alike.
$convert -size 32x32 xc:none -fill "$shell" -stroke "$cyan" -strokewidth 2 \
  -draw "polygon $(hexagon 15.5 15.5 14.5)" \
  -stroke white -strokewidth 4 -fill none \
  -draw "stroke-linecap round stroke-linejoin round polyline 8,16 14,22 23,9" \
  -colors 16 PNG8:tray_icon.png
# The same icon for the desktop's icon theme, drawn at each size it is installed in.
mkdir -p icons
for size in 16 32 48 64 128 256; do
  scale=$(awk -v s="$size" 'BEGIN { printf "%.3f", s / 16 }')
  at() { awk -v k="$scale" -v v="$1" 'BEGIN { printf "%.1f", v * k }'; }
  tick="$(at 4),$(at 8) $(at 7),$(at 11) $(at 12),$(at 4)"
  $convert -size "${size}x${size}" xc:none -fill "$shell" -stroke "$cyan" -strokewidth "$(at 1)" \
    -draw "polygon $(hexagon "$(at 7.5)" "$(at 7.5)" "$(at 7)")" \
    -stroke white -strokewidth "$(at 2)" -fill none -draw "stroke-linecap round stroke-linejoin round polyline $tick" \
    -depth 8 "icons/$size.png"
done
# The icon of SFV files (text-x-sfv) at the same sizes: a page with a folded
# corner, three text lines and the plate with its tick.
mkdir -p mimetypes
for size in 16 32 48 64 128 256; do
  scale=$(awk -v s="$size" 'BEGIN { printf "%.3f", s / 16 }')
  at() { awk -v k="$scale" -v v="$1" 'BEGIN { printf "%.1f", v * k }'; }
  page="$(at 2.5),$(at 0.5) $(at 9.5),$(at 0.5) $(at 13.5),$(at 4.5) $(at 13.5),$(at 15.5) $(at 2.5),$(at 15.5)"
  fold="$(at 9.5),$(at 0.5) $(at 9.5),$(at 4.5) $(at 13.5),$(at 4.5)"
  lines="line $(at 4.5),$(at 3.5) $(at 8),$(at 3.5) line $(at 4.5),$(at 6) $(at 11.5),$(at 6)"
  lines+=" line $(at 4.5),$(at 8.5) $(at 7),$(at 8.5)"
  tick="$(at 7),$(at 11.5) $(at 9),$(at 13.5) $(at 12.5),$(at 9.5)"
  $convert -size "${size}x${size}" xc:none -fill white -stroke "$grey" -strokewidth "$(at 0.6)" \
    -draw "polygon $page" -fill none -draw "polyline $fold" -stroke "$grey" -draw "$lines" \
    -fill "$shell" -stroke "$cyan" -strokewidth "$(at 0.6)" \
    -draw "polygon $(hexagon "$(at 9.75)" "$(at 11.5)" "$(at 4)")" \
    -stroke white -strokewidth "$(at 1.2)" -fill none \
    -draw "stroke-linecap round stroke-linejoin round polyline $tick" \
    -depth 8 "mimetypes/$size.png"
done

# Intro picture, 503 x 377: the name as a logo over a shell of plates, and the slogan.
$convert -size 503x377 radial-gradient:'#0a2c31'-black \
  -fill none -stroke '#0c4149' -strokewidth 2 -draw "$(shell_plates 251 140 44)" \
  \( -size 503x377 xc:none -font "$bold" -pointsize 112 -fill "$cyan" -gravity center \
     -annotate +0-48 'Zelvo' -channel A -blur 0x9 -level 0,60% +channel \) -composite \
  -font "$bold" -pointsize 112 -fill "$light" -stroke "$cyan" -strokewidth 1 -gravity center \
  -annotate +0-48 'Zelvo' \
  -stroke none -fill "$cyan" -draw 'rectangle 136,282 366,283' \
  -font "$sans" -pointsize 19 -fill "$grey" -annotate +0+118 \
  'Every byte of your release, accounted for.' \
  -depth 8 intro.png

# Banner logo, 170 x 33: the web site's logo (a globe over the shell colour).
$convert -size 170x33 gradient:'#0d3d44'-black \
  -fill none -stroke "$cyan" -strokewidth 1.5 -draw 'circle 16,16 16,5' \
  -draw 'ellipse 16,16 5,11 0,360' -draw 'line 5,16 27,16' \
  -stroke none -font "$bold" -pointsize 15 -fill "$light" -annotate +34+17 'zelvo' \
  -font "$sans" -pointsize 15 -fill "$cyan" -annotate +82+17 'online' \
  -font "$sans" -pointsize 9 -fill "$grey" -annotate +35+28 'news, updates & help' \
  -fill "$cyan" -draw 'rectangle 0,32 169,32' \
  -depth 8 banner.png

# Side picture, 175 x 390: name and version, a word on the product, the way to
# the web page, and the site's logo at the bottom.
$convert -size 175x390 xc:black \
  -fill none -stroke "$shell" -strokewidth 1 -draw "polygon $(hexagon 145 38 24)" \
  -draw "polygon $(hexagon 145 80 24)" -draw "polygon $(hexagon 109 59 24)" -stroke none \
  -font "$bold" -pointsize 30 -fill "$light" -annotate +10+46 'Zelvo' \
  -font "$sans" -pointsize 15 -fill "$cyan" -annotate +12+68 'v1.2' \
  -fill "$shell" -draw 'rectangle 10,82 120,83' \
  \( -size 155x190 -background black -fill "$grey" -font "$sans" -pointsize 12 \
     caption:'Zelvo makes SFV files for your releases and checks them: each file is listed with its CRC-32, so a damaged or missing volume shows up at once.\n\nChoose a command below to begin.' \) \
  -geometry +10+96 -composite \
  -font "$sans" -pointsize 11 -fill "$cyan" -annotate +10+314 'Updates and help:' \
  -fill "$grey" -annotate +10+328 'click the logo below' \
  banner.png -geometry +3+339 -composite \
  -depth 8 side.png

# A hint card, 177 x 345: light text on black, a heading and its text.
hint_card() {
  local out=$1 heading=$2 body=$3
  $convert -size 177x345 xc:black \
    \( -size 161x -background black -fill "$cyan" -font "$bold" -pointsize 15 \
       caption:"$heading" \) -geometry +8+10 -composite \
    -fill "$shell" -draw 'rectangle 8,58 168,59' \
    \( -size 161x270 -background black -fill "$light" -font "$sans" -pointsize 12 \
       caption:"$body" \) -geometry +8+68 -composite \
    -fill none -stroke '#0c4149' -strokewidth 1 -draw "polygon $(hexagon 60 318 18)" \
    -draw "polygon $(hexagon 88 302 18)" -draw "polygon $(hexagon 116 318 18)" \
    -depth 8 "$out"
}

hint_card hint_create.png 'Create SFV' \
  '1. Choose a name for the SFV file.\n\n2. Optionally choose a banner file; it is added to the SFV file as a comment.\n\n3. Add the files to be listed, one by one or whole folders at once.\n\n4. Finally click the button below to start.'

hint_card hint_check_release.png 'SFV Check (whole release)' \
  'Select an SFV file and click the button.\n\nEvery file listed in the SFV file is checked.\n\nThe output is a list of good, bad and missing files.\n\nHow long the check takes depends mainly on the speed of your disk.'

hint_card hint_check_single.png 'SFV-Check (individual files)' \
  '1. Select the SFV file to use.\n\n2. Add the files to be checked to the list.\n\n3. Click the button to start.\n\nThe output tells you which files pass or fail the CRC check.'
