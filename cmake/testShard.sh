#!/usr/bin/env bash
# One CTest entry for a share of a GoogleTest program's tests (-DMORVIK_TEST_SHARDS): the program
# runs once for all of them instead of once for each, which on a sanitizer build saves a start
# and an exit per test. What one process per test gave stays:
#   - each test is bounded (BOUND seconds): one that runs longer is named and stopped;
#   - a failed, crashed or stopped test is named at the end of the output, with its own output;
#   - a fault that no test reports (a leak or a thread report found at the exit, a crash that
#     ended the share early) has every test of the share that did not fail run again, each in a
#     process of its own, and the ones that fail alone are named;
#   - a skipped test makes the entry skipped (status 77), with its name.
# The whole output is kept in LOG.
#   testShard.sh PROGRAM INDEX COUNT BOUND LOG [ARGUMENTS...]
set -uo pipefail
program=$1 index=$2 count=$3 bound=$4 log=$5
shift 5
mkdir -p "$(dirname "$log")"

# Runs the program with the given arguments, its output to $1, and stops it once one test ran
# longer than the bound. Sets status, and hung to the test stopped.
run() {
  local out=$1
  shift
  hung=""
  # A process group of its own, stopped with whatever it started.
  set -m
  "$program" --gtest_color=no "$@" >"$out" 2>&1 &
  local pid=$! current="" since=$SECONDS waiter finished
  set +m
  while :; do
    sleep 1 &
    waiter=$!
    finished=""
    wait -n -p finished "$pid" "$waiter"
    status=$?
    if [ "$finished" = "$pid" ]; then
      kill "$waiter" 2>/dev/null
      wait "$waiter" 2>/dev/null
      return
    fi
    local open
    open=$(openTest "$out")
    if [ "$open" != "$current" ]; then
      current=$open
      since=$SECONDS
    elif [ -n "$open" ] && [ $((SECONDS - since)) -gt "$bound" ]; then
      hung=$open
      kill -TERM -- -"$pid" 2>/dev/null
      sleep 5
      kill -KILL -- -"$pid" 2>/dev/null
      wait "$pid"
      status=$?
      return
    fi
  done
}

# The test that started and has no result yet in the output $1, if any.
openTest() {
  tac "$1" | grep -m1 -E '^\[ +(RUN|OK|FAILED|SKIPPED) +\] ' |
    sed -n 's/^\[ RUN      \] //p'
}

# The tests of the output $1 whose result is $2 (OK, FAILED, SKIPPED): their own lines, not
# the summary's, end with the time they took.
withResult() {
  grep -E "^\[ +$2 +\] .* \([0-9]+ ms\)\$" "$1" | sed -E 's/^\[[^]]*\] //; s/(, where .*)? \([0-9]+ ms\)$//'
}

# The output of the test $2 in the output $1, from its start to its result or to the end.
testOutput() {
  awk -v name="$2" '
    $0 == "[ RUN      ] " name { on = 1 }
    on { print }
    on && /^\[ +(OK|FAILED|SKIPPED) +\] / && index($0, "] " name) { exit }' "$1"
}

# The tests of this share, in the order the program runs them: GoogleTest gives the share
# INDEX every COUNT-th test of the list.
shareTests() {
  "$program" --gtest_list_tests "$@" 2>/dev/null | awk -v index_="$index" -v count="$count" '
    /^[^ ]/ { suite = $1; next }
    /^  / { if (n++ % count == index_) print suite $1 }'
}

export GTEST_SHARD_INDEX=$index GTEST_TOTAL_SHARDS=$count
run "$log" "$@"
export -n GTEST_SHARD_INDEX GTEST_TOTAL_SHARDS
failed=$(withResult "$log" FAILED)
passed=$(withResult "$log" OK)
skipped=$(withResult "$log" SKIPPED)
stopped=$hung
interrupted=$hung
[ -n "$interrupted" ] || [ "$status" -eq 0 ] || interrupted=$(openTest "$log")
ran=$(printf '%s\n' "$passed" "$skipped" | grep -c .)
echo "$ran tests passed or skipped in ${program##*/} (share $((index + 1)) of $count); output in $log"

if [ "$status" -eq 0 ] && [ -z "$failed" ]; then
  if [ -n "$skipped" ]; then
    echo "Skipped:"
    printf '  %s\n' $skipped
    exit 77
  fi
  exit 0
fi

for t in $failed; do
  testOutput "$log" "$t"
done
if [ -n "$stopped" ]; then
  testOutput "$log" "$stopped"
  echo "(stopped after $bound s)"
elif [ -n "$interrupted" ]; then
  testOutput "$log" "$interrupted"
else
  # What came after the last test: a report made at the exit.
  awk '/^\[==========\] /{ tail = "" } { tail = tail $0 "\n" } END { printf "%s", tail }' "$log"
fi
echo "${program##*/} exited with status $status"

# A fault that no test was named for, or tests that never ran: each runs again alone.
alone=""
if [ -n "$interrupted" ] || [ -z "$failed" ]; then
  for t in $(shareTests "$@"); do
    grep -qxF -- "$t" <<<"$failed" && continue
    [ "$t" = "$interrupted" ] && continue
    [ -n "$interrupted" ] && grep -qxF -- "$t" <<<"$passed"$'\n'"$skipped" && continue
    out=$log.alone
    run "$out" "$@" --gtest_filter="$t"
    if [ "$status" -ne 0 ]; then
      echo "$t run alone:"
      cat "$out"
      [ -z "$hung" ] || echo "(stopped after $bound s)"
      alone="$alone $t"
    fi
  done
fi

echo "Failed tests of ${program##*/}:"
for t in $failed; do echo "  FAILED   $t"; done
if [ -n "$stopped" ]; then
  echo "  TIMEOUT  $stopped (over $bound s)"
elif [ -n "$interrupted" ]; then
  echo "  CRASHED  $interrupted"
fi
for t in $alone; do echo "  FAILED   $t (run alone)"; done
if [ -z "$failed$interrupted$alone" ]; then
  echo "  none alone: the tests fail only when run together (status $status)"
fi
exit 1
