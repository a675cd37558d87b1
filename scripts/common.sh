# Sourced by the build scripts: goes to the checkout root, points the compiler cache at it and
# times the phases of a run.

TALVIX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$TALVIX_ROOT"

# The cache (ccache, when installed) stores paths relative to this folder, so a clone elsewhere
# reuses what an earlier build left. A build never needs the cache; the user's setting wins.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$TALVIX_ROOT}"

# make_missing_examples BUILD: makes the example input images with BUILD's programs when any is
# missing (the example flows read them).
make_missing_examples() {
  local name
  for name in swatch.png swatch.exr ramp.0003.png clip.0010.png moving.0005.png; do
    if [ ! -e "Examples/images/$name" ]; then
      scripts/make-examples "$1"
      return
    fi
  done
}

PHASE_NAMES=()
PHASE_SECONDS=()

# phase NAME COMMAND...: runs COMMAND, then prints and records how long it took.
phase() {
  local name=$1; shift
  echo "== $name"
  local start=$EPOCHREALTIME rc=0
  "$@" || rc=$?
  local took
  took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
  if [ "$rc" -ne 0 ]; then
    echo "-- $name failed after $took s (status $rc)" >&2
    return "$rc"
  fi
  PHASE_NAMES+=("$name")
  PHASE_SECONDS+=("$took")
  echo "-- $name: $took s"
}

# Prints the time of every phase that finished, and the total.
phase_summary() {
  local i total=0
  echo "== Time of each phase"
  for i in "${!PHASE_NAMES[@]}"; do
    printf '%8s s  %s\n' "${PHASE_SECONDS[$i]}" "${PHASE_NAMES[$i]}"
    total=$(awk -v a="$total" -v b="${PHASE_SECONDS[$i]}" 'BEGIN { printf "%.1f", a + b }')
  done
  printf '%8s s  total\n' "$total"
}
