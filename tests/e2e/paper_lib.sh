# Paper as a reader sees it, for the end-to-end tests of the record, sourced
# after lib.sh:
#
#   paper_as_read FILE   the lines of FILE (without their CR) read with their
#                        withdrawal lines applied; fails when a withdrawal
#                        names what is not above it, or two characters are
#                        printed over each other
#
# A carriage return within a line prints what follows over what is there
# (the same character, or a character over a blank). An empty line is where
# a cut fell between two lines. A withdrawal line takes back the lines just
# above it as it names them: an exchange line by its number, the heading,
# a defeat line by its words; the last may be a part of a line a cut
# interrupted, named by its words as far as they may have gone out, so that
# on paper it may lack the last character, and a part of one character may
# be missing altogether.
paper_as_read() {
  awk '
    function words(s) { sub(/^ +/, "", s); sub(/ +$/, "", s); return s }
    function named(s, n) {
      if (substr(s, 1, 1) == "[") { n = index(s, "]"); return n ? substr(s, 1, n) : s }
      if (substr(s, 1, 4) == "Side") return s
      if (index(s, "Side 1:") || index(s, "Side 2:")) return "the heading"
      return ""
    }
    function over(under, top, i, a, b, out) {
      out = ""
      for (i = 1; i <= length(under) || i <= length(top); i++) {
        a = substr(under, i, 1); b = substr(top, i, 1)
        if (a == "" || a == " ") out = out (b == "" ? a : b)
        else if (b == "" || b == " " || b == a) out = out a
        else { bad = 1; out = out a }
      }
      return out
    }
    {
      sub(/\r+$/, "")
      n = split($0, seg, "\r")
      line = seg[1]
      for (i = 2; i <= n; i++) line = over(line, seg[i])
      if (line == "") next
      if (substr(line, 1, 11) != "Withdrawn: ") { kept[++k] = line; next }
      names = substr(line, 12)
      if (names ~ /^the last [0-9]+ lines?$/) { split(names, w, " "); k -= w[3]; if (k < 0) bad = 1; next }
      m = split(names, g, ", ")
      for (j = m; j >= 1; j--) {
        short = substr(g[j], 1, length(g[j]) - 1); sub(/ +$/, "", short)
        if (k > 0 && (named(kept[k]) == g[j] || words(kept[k]) == g[j] || (j == m && words(kept[k]) == short))) k--
        else if (!(j == m && length(g[j]) == 1)) bad = 1
      }
    }
    END { for (i = 1; i <= k; i++) print kept[i]; exit bad }' "$1"
}
