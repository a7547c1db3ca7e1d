#!/usr/bin/env bash
# Lists every function of the game's code that no run of Kardol, Update or Patchrunner reached,
# from the profiles the coverage build's programs wrote (LLVM_PROFILE_FILE of the coverage test
# preset). Writes BUILD/unreached.txt ("path:line: function", by folder, the summary last) and
# prints the count per folder.
# Usage: tools/coverage/unreached-by-programs.sh [BUILD]   (run from the project's root; default build/coverage)
set -euo pipefail
build=${1:-build/coverage}
root=$(pwd)
folders="engine gui Program records world troops stagefiles events windows net update platform"

# The tools of the clang that built the tree: a profile is read only by its own version.
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
version=$("$cxx" --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
tool() {
  if command -v "$1-$version" >/dev/null; then echo "$1-$version"; else echo "$1"; fi
}
profdata=$(tool llvm-profdata)
cov=$(tool llvm-cov)

raw_list="$build/profiles.list"
find "$build/profiles" -name '*.profraw' >"$raw_list" 2>/dev/null || true
if [ ! -s "$raw_list" ]; then
  echo "unreached-by-programs: no profiles in $build/profiles (run the coverage tests first)" >&2
  exit 1
fi
echo "Merging $(wc -l <"$raw_list") program runs"
# A run killed while writing leaves a damaged profile: it is skipped, not the whole list.
"$profdata" merge -sparse --failure-mode=all --num-threads=4 -f "$raw_list" -o "$build/programs.profdata"

# The programs, and every object of the game's libraries, so that code no program links is listed too.
objects=()
for p in Update Patchrunner update_test_installer; do
  [ -x "$build/$p" ] && objects+=("-object=$build/$p")
done
for lib in platform kardol_game update_shared update_installer update_client; do
  while IFS= read -r o; do objects+=("-object=$o"); done < <(find "$build/CMakeFiles/$lib.dir" -name '*.o' | sort)
done
# Unused inline functions carry placeholder records that do not match the profile: not a fault.
"$cov" export -format=lcov -instr-profile="$build/programs.profdata" "$build/Kardol" "${objects[@]}" \
  2>/dev/null >"$build/programs.lcov"

# One row per function (its file and first line): reached when any of its copies ran.
rows=$(awk -v root="$root/" -v folders="$folders" '
  BEGIN { n = split(folders, f, " "); for (i = 1; i <= n; i++) game[f[i]] = 1 }
  /^SF:/ {
    path = substr($0, 4)
    while (sub(/\/[^\/.][^\/]*\/\.\.\//, "/", path)) {}
    keep = index(path, root) == 1
    if (keep) { path = substr(path, length(root) + 1); split(path, part, "/"); keep = part[1] in game }
    delete line_of
    next
  }
  !keep { next }
  /^FN:/ { split(substr($0, 4), a, ","); line_of[a[2]] = a[1]; next }
  /^FNDA:/ {
    split(substr($0, 6), a, ",")
    key = path ":" line_of[a[2]]
    if (!(key in count)) { count[key] = 0; name[key] = a[2] }
    count[key] += a[1]
  }
  END {
    for (key in count) {
      n = name[key]; sub(/^.*:/, "", n)
      print (count[key] > 0 ? "reached" : "unreached") "\t" key "\t" n
    }
  }' "$build/programs.lcov")

list="$build/unreached.txt"
printf '%s\n' "$rows" | awk -F'\t' '$1 == "unreached" { print $2 ": " $3 }' | c++filt |
  sed -e "s/std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >/std::string/g" \
    -e "s/std::basic_string_view<char, std::char_traits<char> >/std::string_view/g" | LC_ALL=C sort -t: -k1,1 -k2,2n >"$list"
summary=$(printf '%s\n' "$rows" | awk -F'\t' '
  { split($2, p, "/"); total[p[1]]++; if ($1 == "unreached") { missed[p[1]]++; all_missed++ } all++ }
  END {
    for (f in total) out = out sprintf("%s %d/%d\n", f, missed[f], total[f])
    printf "%s", out | "LC_ALL=C sort"; close("LC_ALL=C sort")
    printf "%d of %d functions of the game'"'"'s code were reached by no run of Kardol, Update or Patchrunner\n", all_missed, all
  }')
# The same line closes the list, with each folder's count of functions not reached.
printf '%s\n' "$summary" | tail -1 | tr -d '\n' >>"$list"
printf ' (%s)\n' "$(printf '%s\n' "$summary" | head -n -1 | sed 's#/[0-9]*$##' | paste -sd, | sed 's/,/, /g')" >>"$list"
echo "Functions not reached, of all functions, per folder:"
printf '%s\n' "$summary" | head -n -1 | sed 's/^/  /'
printf '%s\n' "$summary" | tail -1
echo "The list: $list"
