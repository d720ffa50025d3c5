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

# The pictures the window shows, and the notification-area icon, drawn at k times
# their size. The picture for screens of twice the pixel density is named with
# "@2x" before the extension, as Qt looks for it.
draw_pictures() {
  local k=$1 x=$2
  # A length (a size, radius, stroke width, point size or offset), and the
  # position of a pixel's centre, at k times the size.
  len() { awk -v k="$k" -v v="$1" 'BEGIN { printf "%g", v * k }'; }
  pos() { awk -v k="$k" -v v="$1" 'BEGIN { printf "%g", (v + 0.5) * k - 0.5 }'; }
  # A rectangle of whole pixels, x1,y1 to x2,y2 inclusive.
  rect() {
    awk -v k="$k" -v a="$1" -v b="$2" -v c="$3" -v d="$4" \
      'BEGIN { printf "rectangle %g,%g %g,%g", a * k, b * k, (c + 1) * k - 1, (d + 1) * k - 1 }'
  }
  # Points at pixel centres: "x,y x,y ...".
  points() {
    local out="" p
    for p in "$@"; do out+="$(pos "${p%,*}"),$(pos "${p#*,}") "; done
    echo "${out% }"
  }

  # Notification-area icon, 32 x 32, 16 colours: the window icon's plate and tick
  # drawn at twice its size, on a transparent background so it suits light and dark
  # panels alike.
  $convert -size "$(len 32)x$(len 32)" xc:none -fill "$shell" -stroke "$cyan" \
    -strokewidth "$(len 2)" -draw "polygon $(hexagon "$(pos 15.5)" "$(pos 15.5)" "$(len 14.5)")" \
    -stroke white -strokewidth "$(len 4)" -fill none \
    -draw "stroke-linecap round stroke-linejoin round polyline $(points 8,16 14,22 23,9)" \
    -colors 16 "PNG8:tray_icon$x.png"

  # Intro picture, 503 x 377: the name as a logo over a shell of plates, and the slogan.
  $convert -size "$(len 503)x$(len 377)" radial-gradient:'#0a2c31'-black \
    -fill none -stroke '#0c4149' -strokewidth "$(len 2)" \
    -draw "$(shell_plates "$(pos 251)" "$(pos 140)" "$(len 44)")" \
    \( -size "$(len 503)x$(len 377)" xc:none -font "$bold" -pointsize "$(len 112)" -fill "$cyan" \
       -gravity center -annotate "+0-$(len 48)" 'Zelvo' -channel A -blur "0x$(len 9)" \
       -level 0,60% +channel \) -composite \
    -font "$bold" -pointsize "$(len 112)" -fill "$light" -stroke "$cyan" -strokewidth "$(len 1)" \
    -gravity center -annotate "+0-$(len 48)" 'Zelvo' \
    -stroke none -fill "$cyan" -draw "$(rect 136 282 366 283)" \
    -font "$sans" -pointsize "$(len 19)" -fill "$grey" -annotate "+0+$(len 118)" \
    'Every byte of your release, accounted for.' \
    -depth 8 "intro$x.png"

  # Banner logo, 170 x 33: the web site's logo (a globe over the shell colour).
  $convert -size "$(len 170)x$(len 33)" gradient:'#0d3d44'-black \
    -fill none -stroke "$cyan" -strokewidth "$(len 1.5)" \
    -draw "circle $(points 16,16 16,5)" \
    -draw "ellipse $(points 16,16) $(len 5),$(len 11) 0,360" -draw "line $(points 5,16 27,16)" \
    -stroke none -font "$bold" -pointsize "$(len 15)" -fill "$light" \
    -annotate "+$(len 34)+$(len 17)" 'zelvo' \
    -font "$sans" -pointsize "$(len 15)" -fill "$cyan" -annotate "+$(len 82)+$(len 17)" 'online' \
    -font "$sans" -pointsize "$(len 9)" -fill "$grey" -annotate "+$(len 35)+$(len 28)" \
    'news, updates & help' \
    -fill "$cyan" -draw "$(rect 0 32 169 32)" \
    -depth 8 "banner$x.png"

  # Side picture, 175 x 390: name and version, a word on the product, the way to
  # the web page, and the site's logo at the bottom.
  $convert -size "$(len 175)x$(len 390)" xc:black \
    -fill none -stroke "$shell" -strokewidth "$(len 1)" \
    -draw "polygon $(hexagon "$(pos 145)" "$(pos 38)" "$(len 24)")" \
    -draw "polygon $(hexagon "$(pos 145)" "$(pos 80)" "$(len 24)")" \
    -draw "polygon $(hexagon "$(pos 109)" "$(pos 59)" "$(len 24)")" -stroke none \
    -font "$bold" -pointsize "$(len 30)" -fill "$light" -annotate "+$(len 10)+$(len 46)" 'Zelvo' \
    -font "$sans" -pointsize "$(len 15)" -fill "$cyan" -annotate "+$(len 12)+$(len 68)" 'v1.2' \
    -fill "$shell" -draw "$(rect 10 82 120 83)" \
    \( -size "$(len 155)x$(len 190)" -background black -fill "$grey" -font "$sans" \
       -pointsize "$(len 12)" \
       caption:'Zelvo makes SFV files for your releases and checks them: each file is listed with its CRC-32, so a damaged or missing volume shows up at once.\n\nChoose a command below to begin.' \) \
    -geometry "+$(len 10)+$(len 96)" -composite \
    -font "$sans" -pointsize "$(len 11)" -fill "$cyan" -annotate "+$(len 10)+$(len 314)" \
    'Updates and help:' \
    -fill "$grey" -annotate "+$(len 10)+$(len 328)" 'click the logo below' \
    "banner$x.png" -geometry "+$(len 3)+$(len 339)" -composite \
    -depth 8 "side$x.png"

  # A hint card, 177 x 345: light text on black, a heading and its text.
  hint_card() {
    local out=$1 heading=$2 body=$3
    $convert -size "$(len 177)x$(len 345)" xc:black \
      \( -size "$(len 161)x" -background black -fill "$cyan" -font "$bold" -pointsize "$(len 15)" \
         caption:"$heading" \) -geometry "+$(len 8)+$(len 10)" -composite \
      -fill "$shell" -draw "$(rect 8 58 168 59)" \
      \( -size "$(len 161)x$(len 270)" -background black -fill "$light" -font "$sans" \
         -pointsize "$(len 12)" caption:"$body" \) -geometry "+$(len 8)+$(len 68)" -composite \
      -fill none -stroke '#0c4149' -strokewidth "$(len 1)" \
      -draw "polygon $(hexagon "$(pos 60)" "$(pos 318)" "$(len 18)")" \
      -draw "polygon $(hexagon "$(pos 88)" "$(pos 302)" "$(len 18)")" \
      -draw "polygon $(hexagon "$(pos 116)" "$(pos 318)" "$(len 18)")" \
      -depth 8 "$out$x.png"
  }

  hint_card hint_create 'Create SFV' \
    '1. Choose a name for the SFV file.\n\n2. Optionally choose a banner file; it is added to the SFV file as a comment.\n\n3. Add the files to be listed, one by one or whole folders at once.\n\n4. Finally click the button below to start.'

  hint_card hint_check_release 'SFV Check (whole release)' \
    'Select an SFV file and click the button.\n\nEvery file listed in the SFV file is checked.\n\nThe output is a list of good, bad and missing files.\n\nHow long the check takes depends mainly on the speed of your disk.'

  hint_card hint_check_single 'SFV-Check (individual files)' \
    '1. Select the SFV file to use.\n\n2. Add the files to be checked to the list.\n\n3. Click the button to start.\n\nThe output tells you which files pass or fail the CRC check.'
}

draw_pictures 1 ""
draw_pictures 2 "@2x"
