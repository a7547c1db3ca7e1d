#!/usr/bin/env bash
# Runs every fuzz target on the seed corpus that make_fuzz_seeds wrote, PARALLEL at a time (default:
# one per core), after replaying the inputs kept from earlier findings.
# usage: run-fuzzers.sh BIN_DIR SEED_DIR SECONDS [PARALLEL]
# With FUZZ_RUNS set, each target makes that many runs from the fixed seed FUZZ_SEED (default 1)
# instead of exploring for SECONDS: the same code then meets the same inputs on any machine, so a
# finding belongs to the change that brought it. SECONDS stays a guard against a target gone slow.
set -uo pipefail
bin_dir=$(cd "$1" && pwd) seed_dir=$2 seconds=$3 parallel=${4:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

root=$PWD
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then no_aslr=(setarch "$(uname -m)" -R); fi
run_one() {
  local target=$1 name corpus log
  name=$(basename "$target"); name=${name#fuzz_}
  corpus="$work/$name"; log="$work/$name.log"
  mkdir -p "$corpus"
  if [ -d "$seed_dir/$name" ]; then cp -r "$seed_dir/$name"/. "$corpus"/; fi
  local regress="$root/fuzz/regressions/$name"
  # Each target runs in its own folder: the game code may write its error log where it runs.
  mkdir -p "$work/cwd-$name" && cd "$work/cwd-$name" || return 1
  if [ -d "$regress" ] && ! "$target" -runs=0 "$regress"/* >"$log" 2>&1; then
    echo "fuzz $name: a kept regression input fails"; tail -n 40 "$log"; return 1
  fi
  local budget=(-max_total_time="$seconds") fixed=()
  if [ -n "${FUZZ_RUNS:-}" ]; then
    budget=(-runs="$FUZZ_RUNS" -seed="${FUZZ_SEED:-1}" -use_cmp=0 -max_total_time="$seconds")
    # Addresses steer some of the game's walks and the comparisons the fuzzer would learn values
    # from: fixed addresses and no learnt values keep its path the same on every run.
    fixed=("${no_aslr[@]}")
  fi
  if ! "${fixed[@]}" "$target" "${budget[@]}" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$corpus/crash-" "$corpus" >"$log" 2>&1; then
    # Keep the input that found it: it becomes a regression input once fixed.
    mkdir -p "$root/build/fuzz-findings/$name"
    cp "$corpus"/crash-* "$root/build/fuzz-findings/$name"/ 2>/dev/null
    echo "fuzz $name: finding (input kept in build/fuzz-findings/$name)"; tail -n 60 "$log"; return 1
  fi
  local done_line
  done_line=$(grep -E '^Done' "$log" | tail -n 1)
  # A run cut short by the guard explored less than its fixed share: say so, the answer is not the same.
  local made
  made=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' <<<"$done_line")
  if [ -n "${FUZZ_RUNS:-}" ] && [ "${made:-0}" -lt "$FUZZ_RUNS" ]; then
    echo "fuzz $name: stopped by the time guard before $FUZZ_RUNS runs ($done_line)"; return 1
  fi
  # The coverage reached, so that two runs of the same code can be compared.
  echo "fuzz $name: $done_line ($(grep -o -E 'DONE +cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' "$log" | tail -n 1 | tr -s ' '))"
}

status=0
pids=()
for target in "$bin_dir"/fuzz_*; do
  [ -x "$target" ] || continue
  run_one "$target" > "$work/$(basename "$target").out" 2>&1 &
  pids+=($!)
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
cat "$work"/*.out 2>/dev/null
exit $status
