# Runs DOS programs in DOSBox, the PC emulator, for the tests: headless, or under a virtual X
# server of its own when the screen is to be captured. Source this file after setting
# `dos_helpers` (the folder with KEY.COM and VMODE.COM).
#
# Each run has a fresh folder below one scratch folder, removed when the script ends: C: for
# DOS, DOSBox's home (so that nothing of the user's is read or written) and its capture folder.
# A run's batch file records the video mode before the program, the program's exit code and the
# video mode after it, and sends the program's standard output to OUT.TXT:
#   dos_before, dos_exit, dos_after  the numbers ("none" where the batch did not get so far)
#   dos_out                          the path of OUT.TXT
# Every DOSBox runs under `timeout`, so a program that hangs fails its test.

dos_scratch=$(mktemp -d "${TMPDIR:-/tmp}/dosbox-test.XXXXXX")
dos_xvfb_pid=
dos_dosbox_pid=

dos_cleanup() {
    if [[ -n $dos_dosbox_pid ]]; then
        kill "$dos_dosbox_pid" 2>/dev/null || true
        wait "$dos_dosbox_pid" 2>/dev/null || true
    fi
    if [[ -n $dos_xvfb_pid ]]; then
        kill "$dos_xvfb_pid" 2>/dev/null || true
        wait "$dos_xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$dos_scratch"
}
trap dos_cleanup EXIT

# The folder of the latest run, for the messages of a failing check.
dos_dir=

fail() {
    echo "FAIL: $*" >&2
    if [[ -n $dos_dir && -f $dos_dir/dosbox.log ]]; then
        echo "--- DOSBox's log:" >&2
        tail -n 20 "$dos_dir/dosbox.log" >&2
    fi
    exit 1
}

# The emulator and the X tools come from Debian's packages, which scripts/setup installs.
dos_require_tools() {
    local tool missing=()
    for tool in dosbox Xvfb xdotool timeout; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if ((${#missing[@]} > 0)); then
        echo "FAIL: ${missing[*]} not found: scripts/setup installs the packages dosbox, xvfb" \
            "and xdotool, which run the DOS build in an emulator for the tests" >&2
        exit 1
    fi
}

# A DOS text file: CR LF line ends.
dos_text() { sed 's/$/\r/' >"$1"; }

# LEVEL.BAT FILE writes ERRORLEVEL into FILE. IF ERRORLEVEL n holds for n and above, so the
# last SET that holds names the level; SET and CALL leave the level as it is. (A redirection
# in a line with an IF that fails still empties its file, so only the last line writes.)
dos_level_batch() {
    {
        echo "@ECHO OFF"
        local n
        for ((n = 0; n < 256; n++)); do echo "IF ERRORLEVEL $n SET EL=$n"; done
        echo "ECHO %EL% >%1"
    } | dos_text "$1/c/LEVEL.BAT"
}

# A fresh run folder with the helpers and the program as C:\PROGRAM.EXE, its config for
# `machine` and the batch file: the mode, the key when `key` is given ("-" for none, "" for
# Enter, else KEY.COM's argument), the program, its exit code, the mode.
dos_prepare() {
    local machine=$1 program=$2 key=$3
    dos_dir=$(mktemp -d "$dos_scratch/$machine.XXXX")
    mkdir -p "$dos_dir/c" "$dos_dir/home" "$dos_dir/capture"
    cp "$dos_helpers/KEY.COM" "$dos_helpers/VMODE.COM" "$dos_dir/c/"
    cp "$program" "$dos_dir/c/PROGRAM.EXE"
    dos_level_batch "$dos_dir"
    {
        echo "@ECHO OFF"
        echo "VMODE"
        echo "CALL LEVEL.BAT BEFORE.TXT"
        [[ $key != - ]] && echo "KEY $key"
        echo "PROGRAM.EXE >OUT.TXT"
        echo "CALL LEVEL.BAT EXIT.TXT"
        echo "VMODE"
        echo "CALL LEVEL.BAT AFTER.TXT"
    } | dos_text "$dos_dir/c/RUN.BAT"
    # No sound devices, no joystick, no keyboard layout: nothing that the programs do not use.
    cat >"$dos_dir/dosbox.conf" <<EOF
[sdl]
fullscreen=false
output=surface
autolock=false
waitonerror=false
[dosbox]
machine=$machine
captures=$dos_dir/capture
memsize=16
[render]
frameskip=0
aspect=false
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
oplmode=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
keyboardlayout=none
[autoexec]
mount c "$dos_dir/c"
c:
call RUN.BAT
exit
EOF
}

# DOSBox on the run's config, under `timeout` of `limit` seconds, in the background, with SDL's
# video driver `video` ("dummy" for none, "x11" on the display `display`); sets dos_dosbox_pid.
# Only -conf is given, so DOSBox reads no other config (~/.dosbox is read for -userconf, or when
# no -conf file can be read); HOME is the run's own all the same.
dos_start_dosbox() {
    local limit=$1 video=$2 display=${3:-}
    (cd "$dos_dir" && exec env HOME="$dos_dir/home" XDG_CONFIG_HOME="$dos_dir/home" \
        DISPLAY="$display" SDL_VIDEODRIVER="$video" SDL_AUDIODRIVER=dummy \
        timeout -k 2 "$limit" dosbox -conf "$dos_dir/dosbox.conf" >"$dos_dir/dosbox.log" 2>&1) &
    dos_dosbox_pid=$!
}

# Waits for DOSBox and reads what the batch file recorded.
dos_finish() {
    local what=$1 status=0
    wait "$dos_dosbox_pid" || status=$?
    dos_dosbox_pid=
    ((status != 124 && status != 137)) || fail "$what: DOSBox did not finish in time"
    ((status == 0)) || fail "$what: DOSBox ended with $status"
    dos_before=$(dos_number BEFORE.TXT)
    dos_exit=$(dos_number EXIT.TXT)
    dos_after=$(dos_number AFTER.TXT)
    dos_out=$dos_dir/c/OUT.TXT
}

dos_number() {
    if [[ -f $dos_dir/c/$1 ]]; then tr -d ' \r\n' <"$dos_dir/c/$1"; else echo none; fi
}

# dos_run MACHINE PROGRAM KEY: one headless run, which must end within 15 seconds.
dos_run() {
    dos_prepare "$1" "$2" "$3"
    dos_start_dosbox 15 dummy
    dos_finish "$1, $(basename "$2")"
}

# What the captures of machine=vgaonly hold: mode 13h through a 16-bit colour table, red and blue
# in five bits, green in six (capture_compare.cpp).
dos_capture_bits="--bits 5,6,5"

# dos_capture_run PROGRAM COMPARE: the program on machine=vgaonly under a virtual X server,
# without a key waiting. Ctrl+F5, DOSBox's screenshot key, is pressed until a capture matches
# the program's picture by the compare tool (capture_compare), then Enter ends the program.
# Fails when no capture matches within 20 seconds, with the last comparison's words.
dos_capture_run() {
    local program=$1 compare=$2
    dos_prepare vgaonly "$program" -
    dos_start_xvfb
    dos_start_dosbox 40 x11 ":$dos_display"

    local window= deadline=$((SECONDS + 20))
    while [[ -z $window ]] && ((SECONDS < deadline)); do
        window=$(DISPLAY=:$dos_display xdotool search --name '^DOSBox' 2>/dev/null || true)
        window=${window%%$'\n'*}
        [[ -n $window ]] && break
        kill -0 "$dos_dosbox_pid" 2>/dev/null || fail "DOSBox ended before its window appeared"
        sleep 0.1
    done
    [[ -n $window ]] || fail "no DOSBox window appeared"

    local i capture said="no capture was written" matched=
    while [[ -z $matched ]] && ((SECONDS < deadline)); do
        kill -0 "$dos_dosbox_pid" 2>/dev/null || fail "DOSBox ended before a capture matched: $said"
        DISPLAY=:$dos_display xdotool windowfocus --sync "$window" key ctrl+F5 2>/dev/null ||
            fail "xdotool could not reach DOSBox's window"
        capture=
        for ((i = 0; i < 20; i++)); do
            sleep 0.1
            capture=$(find "$dos_dir/capture" -name '*.png' | head -n 1)
            [[ -z $capture ]] || break
        done
        [[ -n $capture ]] || continue
        sleep 0.1  # written whole
        if said=$("$compare" $dos_capture_bits "$dos_dir/c/PROGRAM.EXE" "$capture" 2>&1); then
            matched=$capture
        else
            # Taken too early (the batch's first lines, the picture half drawn): again.
            rm -f "$capture"
        fi
    done
    [[ -n $matched ]] || fail "no capture matched the picture: $said"
    dos_capture=$matched
    dos_compare_said=$said

    DISPLAY=:$dos_display xdotool windowfocus --sync "$window" key Return 2>/dev/null ||
        fail "xdotool could not send the key"
    dos_finish "vgaonly, the capture run"
}

# An X server on a display that it finds free itself (-displayfd), so that parallel tests do
# not race for one, and that takes connections; sets dos_display.
dos_start_xvfb() {
    [[ -n $dos_xvfb_pid ]] && return
    local display_file=$dos_scratch/display
    : >"$display_file"  # there before the background job opens it, for the reads below
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$display_file" \
        2>"$dos_scratch/xvfb.log" &
    dos_xvfb_pid=$!
    local i
    for ((i = 0; i < 100; i++)); do
        dos_display=$(tr -d '\n' <"$display_file")
        # Xvfb names its display before it takes connections: a client started in between
        # cannot open it, so the display is ready only once xdotool has reached it.
        [[ -n $dos_display ]] && DISPLAY=:$dos_display xdotool getdisplaygeometry \
            >/dev/null 2>&1 && return
        kill -0 "$dos_xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$dos_scratch/xvfb.log" >&2
    fail "Xvfb did not start"
}

# The checks shared by the tests. The exit code and both video modes of the latest run.
expect_run() {
    local what=$1 exit=$2 before=$3 after=$4
    [[ $dos_exit == "$exit" ]] || fail "$what: exit code $dos_exit, not $exit"
    [[ $dos_before == "$before" ]] ||
        fail "$what: video mode $dos_before before the program, not $before"
    [[ $dos_after == "$after" ]] || fail "$what: video mode $dos_after afterwards, not $after"
}

# The program's standard output, byte for byte (printf's escapes: \r\n for CR LF).
expect_output() {
    local what=$1 want=$2
    cmp -s "$dos_out" <(printf "$want") ||
        fail "$what: the output is '$(od -An -c "$dos_out" | tr -s ' ')', not '$want'"
}
