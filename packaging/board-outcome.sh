# Sourced by packaging/check-arm64.sh and packaging/check-windows.sh: what a
# run on the sample board leaves, in a form that two builds' runs can be
# compared in.

# A file with the run's date (the year in four digits, as no list entry has
# it) and time of day masked.
masked() { LC_ALL=C sed -E 's#[0-9]{2}[-/.][0-9]{2}[-/.][0-9]{4}#<date>#g; s#[0-9]{2}:[0-9]{2}:[0-9]{2}#<time>#g' "$1"; }

# board_outcome WORK RUNNER HOME TREE [SWITCHES...]: the run's status, every
# file under TREE and the run's console, masked. RUNNER is the command that
# runs the program, started in HOME with 'C:\BBS\FORUMS.DAT' and the
# switches; the console goes to files in WORK.
board_outcome() {
  local work=$1 runner=$2 home=$3 tree=$4
  shift 4
  local status=0
  (cd "$home" && "$runner" 'C:\BBS\FORUMS.DAT' "$@" > "$work/out" 2> "$work/err") || status=$?
  echo "status $status"
  (cd "$tree" && find . -type f | LC_ALL=C sort) | while read -r file; do
    echo "==== $file"
    masked "$tree/$file"
  done
  for stream in out err; do
    echo "==== standard $stream"
    masked "$work/$stream"
  done
}
