#!/usr/bin/env bash
# Runs every fuzz target of the build directory for FUZZ_SECONDS each, one
# worker, starting from the seed corpus in the repository. New inputs go to a
# working corpus in the build directory, crashes to its artifacts directory.
# Exits non-zero when a target finds a crash.
set -euo pipefail

build_dir=$1
seconds=${FUZZ_SECONDS:-60}
fuzz_dir=$(cd "$(dirname "$0")" && pwd)
targets=(feed_answer permission_check)

status=0
for target in "${targets[@]}"; do
  work="$build_dir/corpus/$target"
  artifacts="$build_dir/artifacts/$target/"
  dictionary=()
  [ -f "$fuzz_dir/$target.dict" ] && dictionary=(-dict="$fuzz_dir/$target.dict")
  mkdir -p "$work" "$artifacts"
  echo "== $target: ${seconds}s"
  if ! "$build_dir/${target}_fuzz" -max_total_time="$seconds" \
      -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${dictionary[@]}" \
      -artifact_prefix="$artifacts" "$work" "$fuzz_dir/corpus/$target"; then
    echo "== $target found a crash; the input is in $artifacts" >&2
    status=1
  fi
done
exit $status
