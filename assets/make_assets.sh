#!/bin/sh
# Regenerates the demo pictures and sounds in this folder (they are committed; builds never run this).
# Needs g++, the Qt 6 Gui development files and ffmpeg.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Pictures, drawn with Qt.
g++ -std=c++20 -fPIC -O1 -o "$work/draw_assets" "$here/src/DrawAssets.cpp" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/draw_assets" "$here" "$work/smilies"

# Smilies are GIFs: the client fetches GIF pictures unchanged from /static/swf/.
mkdir -p "$here/swf"
for png in "$work"/smilies/*.png; do
    name=$(basename "$png" .png)
    ffmpeg -v error -y -i "$png" -filter_complex "[0:v]split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse" \
        -fflags +bitexact "$here/swf/$name.gif"
done

# Notification sounds: short tones, mono 22.05 kHz MP3.
mkdir -p "$here/sounds"
tone() { # name duration expression
    expr=$(printf '%s' "$3" | sed 's/,/\\,/g')
    ffmpeg -v error -y -f lavfi -i "aevalsrc=$expr:s=22050:d=$2" \
        -af "afade=t=in:d=0.01,afade=t=out:st=$(awk "BEGIN { print $2 - 0.05 }"):d=0.05" \
        -ac 1 -c:a libmp3lame -b:a 48k -map_metadata -1 -fflags +bitexact -write_xing 0 "$here/sounds/$1.mp3"
}
tone userenterroom   0.30 "0.35*sin(2*PI*if(lt(t,0.15),660,880)*t)"
tone userleaveroom   0.30 "0.35*sin(2*PI*if(lt(t,0.15),880,660)*t)"
tone welcomemessage  0.60 "0.35*sin(2*PI*if(lt(t,0.2),523,if(lt(t,0.4),659,784))*t)"
tone publicmsg       0.15 "0.30*sin(2*PI*1046*t)"
tone pm              0.35 "0.30*sin(2*PI*if(lt(t,0.17),988,1319)*t)"
tone invitereceived  0.50 "0.30*sin(2*PI*740*t)*(0.6+0.4*sin(2*PI*8*t))"
tone kick            0.40 "0.40*sin(2*PI*if(lt(t,0.2),330,220)*t)"
tone ban             0.70 "0.40*sin(2*PI*(300-200*t)*t)"
tone privatecalling  1.20 "0.35*sin(2*PI*if(lt(mod(t,0.6),0.3),480,620)*t)*lt(mod(t,0.6),0.5)"
ls -l "$here"/sounds "$here"/swf
