# Shell helpers for reading a picture drawn in block symbols back out of a tmux pane. Source
# this file after tmux_session.sh (it uses tmx and $session).
#
#   pane_colour_cells R G B [TOLERANCE [TOP BOTTOM LEFT RIGHT]]
#
# prints how many cells of the pane show the colour R,G,B (0-255, each channel within
# TOLERANCE, 40 by default) as a block symbol (U+2580 to U+259F, in its foreground or its
# background) or as a blank's background, within rows TOP to BOTTOM and columns LEFT to RIGHT
# (0-based and inclusive; the whole pane by default). Colours may come as 24-bit, one of the
# 256 or one of the 16 (xterm's values); reverse video is followed. The pane is captured with
# its trailing blanks (-N), since tmux leaves out a line's end of coloured blanks otherwise;
# cells that were erased rather than written come out as blanks in whatever colour came before
# them on their line.
#
#   pane_block_cells
#
# prints how many cells of the pane hold a block symbol at all.

pane_colour_cells() {
    local r=$1 g=$2 b=$3 tolerance=${4:-40}
    local top=${5:-0} bottom=${6:-100000} left=${7:-0} right=${8:-100000}
    tmx capture-pane -e -N -p -t "$session" | LC_ALL=C awk -v R="$r" -v G="$g" -v B="$b" \
        -v T="$tolerance" -v top="$top" -v bottom="$bottom" -v left="$left" -v right="$right" '
        function xterm(n,   c, i) {
            if (n < 16) {
                split("0 0 0;205 0 0;0 205 0;205 205 0;0 0 238;205 0 205;0 205 205;229 229 229;" \
                      "127 127 127;255 0 0;0 255 0;255 255 0;92 92 255;255 0 255;0 255 255;" \
                      "255 255 255", c, ";")
                return c[n + 1]
            }
            if (n < 232) {
                n -= 16
                return level(int(n / 36)) " " level(int(n / 6) % 6) " " level(n % 6)
            }
            i = 8 + 10 * (n - 232)
            return i " " i " " i
        }
        function level(v) { return v == 0 ? 0 : 55 + 40 * v }
        function near(colour,   c) {
            if (colour == "") return 0
            split(colour, c, " ")
            return abs(c[1] - R) <= T && abs(c[2] - G) <= T && abs(c[3] - B) <= T
        }
        function abs(v) { return v < 0 ? -v : v }
        function sgr(list,   p, n, i, v) {
            n = split(list, p, ";")
            if (n == 0) { fg = ""; bg = ""; reverse = 0; return }
            for (i = 1; i <= n; i++) {
                v = p[i] + 0
                if (p[i] == "" || v == 0) { fg = ""; bg = ""; reverse = 0 }
                else if (v == 7) reverse = 1
                else if (v == 27) reverse = 0
                else if (v == 39) fg = ""
                else if (v == 49) bg = ""
                else if (v >= 30 && v <= 37) fg = xterm(v - 30)
                else if (v >= 90 && v <= 97) fg = xterm(v - 82)
                else if (v >= 40 && v <= 47) bg = xterm(v - 40)
                else if (v >= 100 && v <= 107) bg = xterm(v - 92)
                else if ((v == 38 || v == 48) && p[i + 1] == 5) {
                    if (v == 38) fg = xterm(p[i + 2] + 0); else bg = xterm(p[i + 2] + 0)
                    i += 2
                } else if ((v == 38 || v == 48) && p[i + 1] == 2) {
                    if (v == 38) fg = p[i + 2] " " p[i + 3] " " p[i + 4]
                    else bg = p[i + 2] " " p[i + 3] " " p[i + 4]
                    i += 4
                }
            }
        }
        function cell(kind,   f, b) {
            f = reverse ? bg : fg
            b = reverse ? fg : bg
            if (row >= top && row <= bottom && column >= left && column <= right) {
                if (kind == "block" && (near(f) || near(b))) count++
                if (kind == "blank" && near(b)) count++
            }
            column++
        }
        BEGIN { count = 0; row = 0; fg = ""; bg = ""; reverse = 0 }
        {
            line = $0
            column = 0
            while (length(line) > 0) {
                c = substr(line, 1, 1)
                if (c == "\033" && substr(line, 2, 1) == "[") {
                    end = match(line, /[A-Za-z]/)
                    if (substr(line, end, 1) == "m") sgr(substr(line, 3, end - 3))
                    line = substr(line, end + 1)
                } else if (c == "\342" && substr(line, 2, 1) == "\226" &&
                           substr(line, 3, 1) >= "\200" && substr(line, 3, 1) <= "\237") {
                    cell("block")
                    line = substr(line, 4)
                } else if (c == " ") {
                    cell("blank")
                    line = substr(line, 2)
                } else {
                    # One character of one to four bytes.
                    n = c < "\200" ? 1 : c < "\340" ? 2 : c < "\360" ? 3 : 4
                    cell("other")
                    line = substr(line, n + 1)
                }
            }
            row++
        }
        END { print count }'
}

pane_block_cells() {
    tmx capture-pane -p -t "$session" | LC_ALL=C grep -o $'\342\226[\200-\237]' | wc -l
}
