#!/bin/sh
# Three headless games on loopback play the battle room's battle to a kingdom's fall after its host
# has gone, with no early time limit. The demo folder is made with --hills-in-the-fight: the hills'
# only general, a junior without a city, stands beside blue's field army. The host takes red, guest
# A blue and guest B the hills (the picker's rows). The host goes some seconds into the battle: its
# process is killed ("battle") or its player leaves by MENU, LEAVE GAME, YES ("menu"). The computer
# plays every side on the two guests under the new host until the hills' general falls:
# guest A must be told victory, guest B defeat, and both must end alike (every kingdom's end, city
# owners and generals). The gone host's red still stands then; it is no player's any more.
# Usage: ThreeGamesHostLostToTheFall.sh KARDOL MAKE_DEMO battle|menu
set -u
game="$1"
make_demo="$2"
when="${3:-battle}"
base=$((23000 + ($$ % 3000) * 3))
demo_options=--hills-in-the-fight
# A battle day takes half a minute on a loaded machine: the fall and the next day's check need time.
run_limit=360
. "$(dirname "$0")/LoopbackGames.sh"

leave=""
case "$when" in
battle) after=12 ;;
menu)
    after=
    leave="12000ms:click 30,570;13500ms:click 400,341;15000ms:click 325,346;await scene=200;1000ms:close"
    ;;
*)
    echo "battle or menu, not $when"
    exit 2
    ;;
esac

# A station still in the battle after 280 s closes and fails below (its result is "none").
host="$front;$new_battle_room;$(pick 0);await ready=3;1000ms:click 286,397;await net=102;${leave:-280000ms:close}"
# Eight seconds into the battle, before the host goes, each guest dumps its frame and census.
guest() { # name picker-row delay
    echo "$front;await rooms=1;$3:click 18,83;$(pick $2);await net=102;8000ms:dump $dir/$1/before.bmp;280000ms:close"
}

play_host_going "$host" "$(guest GUESTA 1 500ms)" "$(guest GUESTB 2 6000ms)"

check_stations GUESTA GUESTB
# Both elect the first guest to join (a loaded machine may make either): with guest B the end is
# decided by the fallen kingdom's own station.
first=$(first_joiner HOSTPC GUESTA GUESTB)
echo "first to join: ${first:-unknown}"
for who in GUESTA GUESTB; do
    echo "$who: $(grep -m1 '^host watch: elected' "$dir/$who/out.txt")"
    case "$(grep -m1 '^host watch: elected' "$dir/$who/out.txt")" in
    *"\"${first:-?}\""*) ;;
    *)
        echo "$who did not elect the first guest to join as the new host"
        exit 1
        ;;
    esac
done
# The hills' general still stood as the host went: the new host's check ended the battle.
for who in GUESTA GUESTB; do
    # His soldiers are the people of the soldier rows 416 and 419.
    hills=$(grep '^field of 3 ' "$dir/$who/before.bmp.txt" 2>/dev/null | grep -v ' person 41[69] ' |
        sed -n 's/.* hp \([0-9]*\) .*/\1/p')
    echo "$who: the hills' general's hp before the host went: ${hills:-none}"
    if [ -z "$hills" ] || [ "$hills" -le 0 ]; then
        echo "the hills fell before the host went"
        exit 1
    fi
done
# Whatever each was told, both saw every kingdom end alike and the world alike.
teams() { # station
    grep '^own side:' "$dir/$1/out.txt" | sed 's/^.* teams:/teams:/'
}
for line in "battle start:" "city owners:" "city generals:" "field generals:"; do
    same "$line" "the guests do not end the battle alike" GUESTA GUESTB
done
echo "GUESTA: $(teams GUESTA)"
echo "GUESTB: $(teams GUESTB)"
if [ -z "$(teams GUESTA)" ] || [ "$(teams GUESTA)" != "$(teams GUESTB)" ]; then
    echo "the guests do not agree on every kingdom's end"
    exit 1
fi
# The hills fell and blue won: not a time limit's end, which nobody wins.
case "$(teams GUESTA)" in
*" 2:0:1"*" 3:0:0"*) ;;
*)
    echo "blue did not win over the fallen hills"
    exit 1
    ;;
esac
for expect in "GUESTA 2 5 victory" "GUESTB 3 4 defeat"; do
    set -- $expect
    line=$(grep '^own side:' "$dir/$1/out.txt")
    result=$(grep '^stage result:' "$dir/$1/out.txt")
    echo "$1: $line; $result"
    case "$line" in
    "own side: $2 result $3 "*) ;;
    *)
        echo "$1 is not told $4 for its kingdom $2"
        exit 1
        ;;
    esac
    if [ "$result" != "stage result: $4" ]; then
        echo "$1 does not end in $4"
        exit 1
    fi
done
echo "the guests carry the battle to the hills' fall without the host ($when)"
