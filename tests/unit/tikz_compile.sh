#!/usr/bin/env bash
# The TikZ pictures of vorbel-render compile inside a minimal LaTeX article with pdflatex, for a
# plain view, every layer, a typed curve and a view zoomed far in.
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
)
for i in "${!views[@]}"; do
  # Underscores stand for the spaces inside one argument.
  read -r -a args <<<"${views[$i]}"
  args=("${args[@]//_/ }")
  "$render" "${args[@]}" --tikz "$work/picture$i.tex"
  cat >"$work/document$i.tex" <<TEX
\documentclass{article}
\usepackage{tikz}
\begin{document}
\input{picture$i.tex}
\end{document}
TEX
  if ! (cd "$work" && "$pdflatex" -interaction=nonstopmode -halt-on-error "document$i.tex" \
    >"log$i.txt" 2>&1); then
    echo "tikz_compile: view $i (${views[$i]}) does not compile:" >&2
    tail -n 30 "$work/log$i.txt" >&2
    exit 1
  fi
  [ -s "$work/document$i.pdf" ] || { echo "tikz_compile: view $i made no PDF" >&2; exit 1; }
done
echo "tikz_compile: ${#views[@]} pictures compiled"
