# Sourced by packaging/check-arm64.sh and packaging/check-windows.sh: what a
# run on the sample board leaves, in a form that two builds' runs can be
# compared in.

# sample_template WORK NATIVE_BUILD CROSS_FORUMS NAME: lays the sample board
# once in WORK/template, for each run to copy with the same modification
# times, and checks that the cross build's ordeline-forums (CROSS_FORUMS,
# NAME the build's name in messages) makes the same FORUMS.DAT. Calls the
# sourcing script's fail.
sample_template() {
  mkdir "$1/template"
  "$root/packaging/sample-board.sh" "$1/template" "$2/ordeline-forums" > /dev/null
  "$3" make "$1/template/forums.txt" "$1/FORUMS.DAT" > /dev/null || fail "the $4 ordeline-forums make failed"
  cmp -s "$1/FORUMS.DAT" "$1/template/c/BBS/FORUMS.DAT" || fail "the $4 ordeline-forums makes another FORUMS.DAT"
}

# A file with the run's date (the year in four digits, as no list entry has
# it) and time of day masked.
masked() { LC_ALL=C sed -E 's#[0-9]{2}[-/.][0-9]{2}[-/.][0-9]{4}#<date>#g; s#[0-9]{2}:[0-9]{2}:[0-9]{2}#<time>#g' "$1"; }

# board_outcome WORK RUNNER HOME TREE DRIVE_C [SWITCHES...]: the run's status,
# every file under TREE and the run's console, masked. RUNNER is the command
# that runs the program, started in HOME with 'C:\BBS\FORUMS.DAT' and the
# switches; the console goes to files in WORK. DRIVE_C, when not empty, is
# the host path of drive C: as the run writes it: the console's host paths
# in brackets that begin with it are masked, since each host writes its own.
board_outcome() {
  local work=$1 runner=$2 home=$3 tree=$4
  export ORDELINE_DRIVE_C=$5
  shift 5
  local status=0
  (cd "$home" && "$runner" 'C:\BBS\FORUMS.DAT' "$@" > "$work/out" 2> "$work/err") || status=$?
  echo "status $status"
  (cd "$tree" && find . -type f | LC_ALL=C sort) | while read -r file; do
    echo "==== $file"
    masked "$tree/$file"
  done
  for stream in out err; do
    echo "==== standard $stream"
    masked "$work/$stream" | perl -pe 's/\(\Q$ENV{ORDELINE_DRIVE_C}\E[^)]*\)/(<host path>)/g if length $ENV{ORDELINE_DRIVE_C}'
  done
}
