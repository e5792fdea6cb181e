# Sourced by the --prove modes of tools/check-include-direction.sh and
# tools/check-file-lines.sh: a copy of src/ and the check's answer on it as
# it is, against which each planted case is judged. The copy is compared
# with, not required to pass, so that a check is proved on a tree that
# still breaks it elsewhere.

# prove_copy NAME CHECK ROOT: copies ROOT/src into $copy (removed at exit)
# and keeps the check's status in $before and its output in $copy/.before.
prove_copy() {
  prove_name=$1
  prove_check=$2
  copy=$(mktemp -d)
  trap 'rm -rf "$copy"' EXIT
  cp -R "$3/src" "$copy/"
  "$prove_check" "$copy" 2>"$copy/.before" && before=0 || before=$?
  if [ "$before" -gt 1 ]; then
    cat "$copy/.before" >&2
    echo "$prove_name --prove: the check does not run on the tree as it is" >&2
    exit 1
  fi
}

# prove_outcome TEXT: runs the check on the copy as planted and prints
# breach when it fails with a new line holding TEXT, allowed when its
# answer is the one of the copy as it was, and breach elsewhere otherwise.
prove_outcome() {
  local status=0 added
  "$prove_check" "$copy" 2>"$copy/.after" || status=$?
  added=$(diff "$copy/.before" "$copy/.after" || true)
  if [ $status -eq 1 ] && [ -n "$1" ] && grep -qF "> $1" <<<"$added"; then
    echo breach
  elif [ $status -eq "$before" ] && cmp -s "$copy/.before" "$copy/.after"; then
    echo allowed
  else
    echo "breach elsewhere"
  fi
}
