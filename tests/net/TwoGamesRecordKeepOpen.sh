#!/bin/sh
# Two headless games on loopback play the demo battle room to its end, the host's player with his
# keep's panel open from after the opening speech on: the generals of an open keep stand round it,
# in the field list as well as in the keep. Each station reports the battle record's officers held
# of every kingdom, and both must report the same, as they report the same cities and generals.
# Usage: TwoGamesRecordKeepOpen.sh KARDOL MAKE_DEMO
set -u
game="$1"
make_demo="$2"
base=$((17000 + ($$ % 2000) * 3))
# The host brings the time limit forward: the battle ends by it some 360 frames in.
end_days=2
. "$(dirname "$0")/LoopbackGames.sh"

# The host opens its keep some 250 frames in, once its opening speech is over (a click on the grass
# first: the battle starts with the keep marked but its panel shut), and dumps its census with the
# panel open; a station still in the battle 1500 frames in closes then and fails below.
host="$front;$new_battle_room;$(pick 0)"
host="$host;await ready=2;1000ms:click 286,397;await net=102;240:click 150,100;250:click 400,250;265:dump $dir/HOSTPC/open.bmp;1500:close"
guest="$front;await rooms=1;500ms:click 18,83;$(pick 1);await net=102;1500:close"

make_stations HOSTPC GUEST
run HOSTPC 127.0.0.1 "$host" &
sleep 1
run GUEST 127.0.0.2 "$guest" &
wait

check_stations HOSTPC GUEST
check_ended HOSTPC
# The host's keep was open, its generals shown round it.
if ! grep -q '^windows.* Win13Window' "$dir/HOSTPC/open.bmp.txt" 2>/dev/null; then
    echo "the host's keep was not open"
    grep '^windows' "$dir/HOSTPC/open.bmp.txt" 2>/dev/null
    exit 1
fi
for line in "city owners:" "city generals:" "officers held:"; do
    same "$line" "the stations' battle records differ" HOSTPC GUEST
done
echo "both stations count the officers held alike with the host's keep open"
