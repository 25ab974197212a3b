#!/bin/sh
# dosbox_run.sh PROGRAM.COM DIR OUT
#
# Runs PROGRAM.COM under DOSBox, headless, as a second DOS beside dosrun:
# DIR is drive C: and the current directory, so the files the program reads
# and writes are those of DIR; its standard output goes, redirected by
# DOSBox's shell, into the host file OUT. Exit status: the program's exit
# code (its ERRORLEVEL), or 125 when DOSBox did not run it (missing, or it
# left no status); DOSBox's own log is then shown on standard error.
#
# Nothing of the user's is read or written: DOSBox gets a private config
# file and a private HOME in a temporary directory, which is also drive D:
# holding the program (as PROG.COM, a DOS 8.3 name), the batch file that runs
# it and the redirected output. The CPU is the dynamic core (the default core
# would interpret real-mode code) at the cycles setting $DOSBOX_CYCLES
# (default: max, which adapts to the host; the speed scripts ask for
# "fixed 3000000", a fixed speed far above what DOSBox reaches, at which it
# runs fastest). $DOSBOX names the program (default: dosbox from PATH).
set -u
usage="usage: scripts/dosbox_run.sh PROGRAM.COM DIR OUT

Runs PROGRAM.COM under DOSBox, headless, with DIR as drive C: and its
standard output redirected into OUT. Exit status: the program's, or 125
when DOSBox did not run it. DOSBOX_CYCLES sets DOSBox's cycles (default:
max; 'fixed 3000000' runs fastest), DOSBOX the program to run.

  -h, --help   show this text
  --version    show the version"
. "$(dirname "$0")/command_line.sh"
refuse_other_options "$@"
[ "${1:-}" != -- ] || shift
[ $# -eq 3 ] || usage_error "needs PROGRAM.COM, DIR and OUT"
program=$1
dir=$(cd "$2" && pwd) || exit 125
out=$3
dosbox=${DOSBOX:-dosbox}
cycles=${DOSBOX_CYCLES:-max}
case $cycles in
  *[!a-z0-9%\ ]*|'') usage_error "DOSBOX_CYCLES must be words and numbers, such as 'fixed 3000000'" ;;
esac
command -v "$dosbox" > /dev/null 2>&1 || { echo "$me: $dosbox is not installed" >&2; exit 125; }

work=$(mktemp -d "${TMPDIR:-/tmp}/dosbox-run.XXXXXX") || exit 125
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
cp "$program" "$work/PROG.COM" || exit 125
mkdir "$work/home"

# DOS batch lines end in CR LF. ERRORLEVEL n holds for every n up to the
# exit code, so the last SET that runs leaves the code in S.
{
  printf '@ECHO OFF\r\n'
  printf 'D:\\PROG.COM > D:\\STDOUT.TXT\r\n'
  printf 'SET S=0\r\n'
  code=1
  while [ $code -le 255 ]; do
    printf 'IF ERRORLEVEL %d SET S=%d\r\n' $code $code
    code=$((code + 1))
  done
  printf 'ECHO %%S%%> D:\\STATUS.TXT\r\n'
} > "$work/RUN.BAT"

cat > "$work/dosbox.conf" <<EOF
[sdl]
fullscreen=false
output=surface
[dosbox]
memsize=16
[cpu]
core=dynamic
cycles=$cycles
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
[autoexec]
mount c "$dir"
mount d "$work"
c:
call d:\\run.bat
exit
EOF

HOME=$work/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$dosbox" -conf "$work/dosbox.conf" -exit > "$work/dosbox.log" 2>&1 < /dev/null

if [ ! -f "$work/STATUS.TXT" ] || [ ! -f "$work/STDOUT.TXT" ]; then
  echo "$me: DOSBox did not run the program; its log:" >&2
  cat "$work/dosbox.log" >&2
  exit 125
fi
cp "$work/STDOUT.TXT" "$out" || exit 125
status=$(tr -d '\r\n ' < "$work/STATUS.TXT")
exit "$status"
