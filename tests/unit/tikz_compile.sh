#!/usr/bin/env bash
# The TikZ pictures of vorbel-render compile inside a minimal LaTeX article with pdflatex, for a
# plain view, every layer, a typed curve, a view zoomed far in and one with numbers and a legend
# at line width 3. Each prints exactly as wide as the article's line, and as wide as
# \vorbelwidth when the document defines it before the picture.
#   tikz_compile.sh VORBEL_RENDER PDFLATEX
set -euo pipefail
render=$1
pdflatex=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

views=(
  "--curve Cardiod --layers curve,pedal,evolute,doddle --q 1,0.5"
  "--curve Wacky_1 --layers all --q 0.3,0.2"
  "--define r(t)_=_cos(5*t);_name_=_Rose_θ --layers curve,orthotomic,inverse --q 0.3,0.2"
  "--curve Clover --layers all --zoom 3000 --pan 1.4,0 --q 1.4,0.001"
  "--curve Cardiod --layers curve,grid,legend --line-width 3"
)
# TeX's points of a width: the box's \wd as \the writes it, such as 345.0pt.
points() { sed -n "s/^$1 \([0-9.]*\)pt$/\1/p" "$2"; }
# Whether two widths in points agree within LaTeX's \hfuzz, 0.1 pt: TikZ multiplies the units to
# about five decimals of a point.
same() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(a != "" && d < 0.1 && d > -0.1) }'; }
for i in "${!views[@]}"; do
  # Underscores stand for the spaces inside one argument.
  read -r -a args <<<"${views[$i]}"
  args=("${args[@]//_/ }")
  "$render" "${args[@]}" --tikz "$work/picture$i.tex"
  for width in line 8cm; do
    document="document$i-$width"
    define=""
    length='\linewidth'
    if [ "$width" != line ]; then
      define="\\newcommand{\\vorbelwidth}{$width}"
      length=$width
    fi
    cat >"$work/$document.tex" <<TEX
\documentclass{article}
\usepackage{tikz}
\newsavebox{\picturebox}
$define
\begin{document}
\sbox{\picturebox}{\input{picture$i.tex}\unskip}
\typeout{picture \the\wd\picturebox}
\newlength{\asked}\setlength{\asked}{$length}
\typeout{asked \the\asked}
\usebox{\picturebox}
\end{document}
TEX
    if ! (cd "$work" && "$pdflatex" -interaction=nonstopmode -halt-on-error "$document.tex" \
      >"$document.txt" 2>&1); then
      echo "tikz_compile: view $i (${views[$i]}) does not compile:" >&2
      tail -n 30 "$work/$document.txt" >&2
      exit 1
    fi
    [ -s "$work/$document.pdf" ] || { echo "tikz_compile: view $i made no PDF" >&2; exit 1; }
    picture=$(points picture "$work/$document.log")
    asked=$(points asked "$work/$document.log")
    if ! same "$picture" "$asked"; then
      echo "tikz_compile: view $i (${views[$i]}) prints ${picture}pt wide, asked ${asked}pt" \
        "(width $width)" >&2
      exit 1
    fi
  done
done
echo "tikz_compile: ${#views[@]} pictures compiled"
