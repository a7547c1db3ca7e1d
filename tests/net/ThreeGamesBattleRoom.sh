#!/bin/sh
# Three headless games on loopback meet on the local network and play a battle room (game type 1)
# through the front end: the host makes the room, two guests join it, each takes a general of the
# battle in the room's picker, all get ready and the host starts. The computer plays every side on
# every station until the battle ends; the three must report the same result, the same owner of
# every city and the same generals in them. Usage: ThreeGamesBattleRoom.sh KARDOL MAKE_DEMO
set -u
game="$1"
make_demo="$2"
base=$((11000 + ($$ % 3000) * 3))
# The host brings the time limit forward: these battles end by it, with nobody winning, so the
# outcome checks here see only a time limit's end (ThreeGamesHostLostToTheFall.sh plays to a kingdom's fall).
end_days=2
. "$(dirname "$0")/LoopbackGames.sh"

# After the front steps, the host: "NEW ROOM", the battle room type, "CREATE"; the guests:
# the room's row of the room list. In the room each takes the general of its own row of the
# picker's first column (the battle's three kingdoms), "READY"; the host "START" once all three
# are ready. Guest B joins well after guest A (slots follow the order of joining, and a loaded
# machine starts the processes late). A station still in the battle after 150 s closes then and fails below.
host="$front;$new_battle_room;$(pick 0)"
# A second into the battle each station dumps its frame and its world's census ("opening").
opening() { # station
    echo "await net=102;1000ms:dump $dir/$1/opening.bmp;150000ms:close"
}
host="$host;await ready=3;1000ms:click 286,397;$(opening HOSTPC)"
guesta="$front;await rooms=1;500ms:click 18,83;$(pick 1);$(opening GUESTA)"
guestb="$front;await rooms=1;6000ms:click 18,83;$(pick 2);$(opening GUESTB)"

make_stations HOSTPC GUESTA GUESTB
run HOSTPC 127.0.0.1 "$host" &
sleep 1
run GUESTA 127.0.0.2 "$guesta" &
sleep 4
run GUESTB 127.0.0.3 "$guestb" &
wait

check_stations HOSTPC GUESTA GUESTB
# The room that was set up: the battle room of the first battle, each station its own general.
report=$(cat "$dir/HOSTPC/report.txt")
echo "host: $report"
case "$report" in
*"stage=100 type=1 "*"choices=1,2,3,0,"*) ;;
*)
    echo "not the room that was set up"
    exit 1
    ;;
esac
# Every castle of the battle opens with its gate guards, the same on every station.
guards() { # station: its castles' guards, without the station's own troop and officer numbers
    grep '^guard of' "$dir/$1/opening.bmp.txt" 2>/dev/null | sed 's/ troop [0-9]*//; s/ officer .*//'
}
g=$(guards HOSTPC)
echo "host's guards: $(echo "$g" | grep -c .)"
if [ "$(echo "$g" | grep -c .)" -lt 8 ]; then
    echo "the battle's castles open unguarded"
    exit 1
fi
for who in GUESTA GUESTB; do
    if [ "$(guards $who)" != "$g" ]; then
        echo "$who's castles are not guarded as the host's"
        guards $who
        exit 1
    fi
done
for line in "battle start:" "stage result:" "city owners:" "city generals:" "field generals:"; do
    same "$line" "the stations do not play the battle alike" HOSTPC GUESTA GUESTB
done
check_ended HOSTPC
echo "three stations play the battle room's battle to its end"
