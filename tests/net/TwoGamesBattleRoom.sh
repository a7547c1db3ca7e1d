#!/bin/sh
# Two headless games on loopback meet on the local network and play the demo battle in a battle
# room (game type 1) through the front end: the host makes the room, the guest joins it, each takes
# a general of the battle in the room's picker, both get ready and the host starts. The battle's
# third kingdom has no player. The computer plays every side on both stations until the battle
# ends; the two must report the same result, the same owner of every city and the same generals
# in them. Usage: TwoGamesBattleRoom.sh KARDOL MAKE_DEMO
set -u
game="$1"
make_demo="$2"
base=$((5000 + ($$ % 2000) * 3))
# The host brings the time limit forward: these battles end by it, with nobody winning, so the
# outcome checks here see only a time limit's end (ThreeGamesHostLostToTheFall.sh plays to a kingdom's fall).
end_days=2
. "$(dirname "$0")/LoopbackGames.sh"

# The host makes the battle room, the guest takes the room's row of the room list; each takes the
# general of its own row of the picker, and the host "START"s once both are ready. The battle ends
# by its time limit some 400 frames in; a station still in it 1500 frames in closes then and fails
# below.
host="$front;$new_battle_room;$(pick 0)"
host="$host;await ready=2;1000ms:click 286,397;await net=102;1500:close"
guest="$front;await rooms=1;500ms:click 18,83;$(pick 1);await net=102;1500:close"

make_stations HOSTPC GUEST
run HOSTPC 127.0.0.1 "$host" &
sleep 1
run GUEST 127.0.0.2 "$guest" &
wait

check_stations HOSTPC GUEST
report=$(cat "$dir/HOSTPC/report.txt")
echo "host: $report"
case "$report" in
*"stage=100 type=1 "*"choices=1,2,0,"*) ;;
*)
    echo "not the room that was set up"
    exit 1
    ;;
esac
for line in "battle start:" "start figures:" "stage result:" "city owners:" "city generals:" "city stock:" \
    "general figures:"; do
    same "$line" "the stations do not play the battle alike" HOSTPC GUEST
done
check_ended HOSTPC
# A general rose a level in the battle: each station's highest level seen of him (in the field or
# back in a city, before he fell if he did) is above the level he started with; the guest's figures
# (the same lines, above) grew from the host's draws.
risen() { # station
    grep -e '^start figures:' -e '^highest levels:' "$dir/$1/out.txt" | awk '
        { for (i = 3; i <= NF; i++) { split($i, f, "[:,]"); if (NR == 1) start[f[1]] = f[2]; else if (f[1] in start && f[2] > start[f[1]]) n++ } }
        END { print n + 0 }'
}
for who in HOSTPC GUEST; do
    if [ "$(risen $who)" -lt 1 ]; then
        echo "$who: no general rose a level in the battle"
        exit 1
    fi
done
# Each station is told the end of its own kingdom, and both agree on every kingdom's end.
check_own_outcome HOSTPC 1
check_own_outcome GUEST 2
teams() { grep '^own side:' "$dir/$1/out.txt" | sed 's/.*teams://'; }
if [ "$(teams HOSTPC)" != "$(teams GUEST)" ]; then
    echo "the stations do not agree on the kingdoms' ends"
    exit 1
fi
echo "two stations play the demo battle to its end"
