#!/bin/sh
# Two headless games on loopback meet on the local network (the group is the host's 127.0.0.1),
# and a scripted input sequence plays them through the front end: the host opens a room with
# approval, the guest joins and is accepted, both pick a faction (the guest first tries the
# host's), get ready, and the host starts. Both must reach the battle start with the same seed,
# options and player slots, and generate the same random map, every castle gate of which stands in
# the battle. Usage: TwoGamesLan.sh KARDOL MAKE_DEMO
set -u
game="$1"
make_demo="$2"
base=$((20000 + ($$ % 3000) * 3))
. "$(dirname "$0")/LoopbackGames.sh"

# The script marks: scene 0 = the main menu, net = the session's state, rooms = rooms listed, ready
# = slots ready. After the front steps, the host: "NEW ROOM", approval on, "CREATE", "ACCEPT" for the
# guest, the map of four cities, option 3 = 1, option 4 = 2, its faction, "READY", and once both
# are ready "START". The guest: the room's row of the room list; once the host is ready, the own
# slot's faction button and the host's faction, which is held (its row is disabled: the click
# closes the faction window and takes nothing), then the window again and the next faction;
# "READY". The computer plays every side on both stations (KARDOL_NET_AUTOPLAY) until the battle
# ends and each station closes on its own, or closes 500 frames into it.
host="$front;300ms:click 520,565;await net=21;300ms:click 538,308;800ms:click 320,410"
host="$host;await net=91;500ms:click 330,328;await net=33;500ms:click 590,166;1500ms:click 566,350"
host="$host;2500ms:click 652,396;3500ms:click 275,61;await net=101;500ms:click 420,126"
host="$host;await net=33;1000ms:click 608,460;await ready=2;1000ms:click 494,460;await net=102"
host="$host;60:census $dir/HOSTPC/gates.bmp;500:close"
guest="$front;await rooms=1;500ms:click 18,83;await net=33;await ready=1;1000ms:click 275,85"
guest="$guest;await net=101;500ms:click 420,126;await net=33;500ms:click 275,85;await net=101"
guest="$guest;500ms:click 420,152;await net=33;1000ms:click 608,460;await net=102"
guest="$guest;60:census $dir/GUESTPC/gates.bmp;500:close"

make_stations HOSTPC GUESTPC
run HOSTPC 127.0.0.1 "$host" &
run GUESTPC 127.0.0.2 "$guest" &
wait
check_stations HOSTPC GUESTPC
a=$(cat "$dir/HOSTPC/report.txt")
b=$(cat "$dir/GUESTPC/report.txt")
echo "host:  $a"
echo "guest: $b"
if [ "$a" != "$b" ]; then
    echo "the stations start differently"
    exit 1
fi
case "$a" in
*"stage=102 type=0 options=0,0,9,2 "*"choices=1,2,0,"*) ;;
*)
    echo "not the room that was set up"
    exit 1
    ;;
esac
# The random map of the room: both stations generate the same stage files.
for file in Virtual.m Virtual.x Virtual.dor; do
    if [ ! -s "$dir/HOSTPC/game/$file" ] || ! cmp -s "$dir/HOSTPC/game/$file" "$dir/GUESTPC/game/$file"; then
        echo "$file differs or is missing"
        exit 1
    fi
done
# Every gate of the random map stands in the battle on both stations, alike: 60 frames in, each
# kingdom's gates are those the door file lists for it, each serving a city of the map.
dor="$dir/HOSTPC/game/Virtual.dor"
listed=0
at=16
while [ "$at" -lt "$(wc -c <"$dor")" ]; do
    n=$(od -An -tu4 -j "$at" -N 4 "$dor" | tr -d ' ')
    listed=$((listed + n))
    at=$((at + 4 + 92 * n))
done
for who in HOSTPC GUESTPC; do
    census="$dir/$who/gates.bmp.txt"
    standing=$(grep -c '^gate of ' "$census" 2>/dev/null)
    unbound=$(grep '^gate of ' "$census" 2>/dev/null | grep -c ' city 0 ')
    if [ "$listed" -eq 0 ] || [ "${standing:-0}" -ne "$listed" ] || [ "$unbound" -ne 0 ]; then
        echo "$who: $listed gates in the door file, ${standing:-0} standing in the battle, $unbound serving no city"
        exit 1
    fi
done
if [ "$(grep '^gate of ' "$dir/HOSTPC/gates.bmp.txt")" != "$(grep '^gate of ' "$dir/GUESTPC/gates.bmp.txt")" ]; then
    echo "the stations' gates differ"
    exit 1
fi
# Each station's world starts alike, and both players' castles (cities 1 and 2, the factions taken)
# hold generals, troops and strength: the computer plays every side and a castle without them is
# lost at once.
same "battle start:" "the stations' cities start differently" HOSTPC GUESTPC
held=$(echo "$a" | awk '{ for (i = 3; i <= NF; i++) { split($i, f, ":");
    if ((f[1] == 1 || f[1] == 2) && f[1] == f[2] && f[3] > 0 && f[4] > 0 && f[5] > 0) n++ } print n + 0 }')
if [ "$held" -ne 2 ]; then
    echo "a player's castle starts without generals, troops or strength"
    exit 1
fi
# The last frame of each station is its battle: the land around its own castle is lit, so most of
# the 800 x 560 view (the top 560 rows of the bottom-up 24-bit picture) is not black.
for who in HOSTPC GUESTPC; do
    lit=$(od -An -v -tu1 -w2400 -j $((54 + 40 * 2400)) -N $((560 * 2400)) "$dir/$who/last.bmp" |
        awk '{ for (i = 1; i <= NF; i += 3) { n++; if ($i + $(i + 1) + $(i + 2) > 60) lit++ } }
             END { print (n == 560 * 800 ? int(100 * lit / n) : -1) }')
    if [ "$lit" -lt 50 ]; then
        echo "$who shows a dark battle view ($lit% lit)"
        exit 1
    fi
done
# Each station reports its cities as it ends the battle or, with the battle still on, as it closes.
# A battle that ends ends alike on both: the same result, the same owner of every city and the same
# living generals in them, and the same gold and food in every city. The generated battle is long
# (a castle falls once its garrison and every general it sends are beaten; a game day here takes
# several seconds), so within its 500 frames it goes on: then the cities keep their owners alike on
# both stations, and every castle has sent generals out on the host, where the computer decides
# (they are out some 125 frames in).
for who in HOSTPC GUESTPC; do
    if ! grep -q '^field generals:' "$dir/$who/out.txt"; then
        echo "$who did not report its cities"
        exit 1
    fi
done
if ! grep -q '^stage result: none' "$dir/HOSTPC/out.txt"; then
    for line in "stage result:" "city owners:" "city generals:" "city stock:"; do
        same "$line" "the stations do not end the battle alike" HOSTPC GUESTPC
    done
    check_ended HOSTPC
    echo "both stations play the same battle to its end"
else
    same "city owners:" "the stations' cities change hands differently" HOSTPC GUESTPC
    out=$(grep '^field generals:' "$dir/HOSTPC/out.txt" | awk '{ for (i = 3; i <= NF; i++) {
        split($i, f, ":"); if (f[1] == 1 || f[1] == 2) { n++; if (f[2] > 0) out++ } } print (n == 2 ? out : -1) }')
    if [ "$out" -ne 2 ]; then
        echo "a player's castle sent no general out: $(grep '^field generals:' "$dir/HOSTPC/out.txt")"
        exit 1
    fi
    echo "both stations still play the battle after 500 frames, generals out of both castles"
fi
