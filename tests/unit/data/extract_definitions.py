#!/usr/bin/env python3
"""Lists every text in the repository that may be a typed-curve definition: the string literals of
the C++ sources (adjacent literals joined), the quoted arguments and code spans of the README and
the manual pages, and the seeds of the definitions fuzz target. One per line, escaped as
definition_programs.txt escapes them; those that do not parse are simply not kept there."""
import os
import re
import sys

root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))


def escape(text: bytes) -> str:
    out = []
    for b in text:
        if b == 0x5C:
            out.append("\\\\")
        elif b < 0x20 or b == 0x7F:
            out.append("\\x%02x" % b)
        else:
            out.append(chr(b) if b < 0x80 else None)
            if out[-1] is None:
                out[-1] = "\0%02x" % b
    s = "".join(out)
    # Bytes above 0x7F travel as themselves (UTF-8 stays readable).
    return re.sub(r"\0([0-9a-f]{2})((?:\0[0-9a-f]{2})*)",
                  lambda m: bytes.fromhex(m.group(0).replace("\0", "")).decode("utf-8", "replace"), s)


def cpp_literals(source: str):
    """String literals of a C++ source, adjacent ones joined, escapes decoded."""
    literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
    pieces = []
    last_end = None
    for m in literal.finditer(source):
        # Skip #include lines and character literals' neighbours.
        line_start = source.rfind("\n", 0, m.start()) + 1
        if source[line_start:m.start()].lstrip().startswith("#include"):
            continue
        data = decode_cpp(m.group(1))
        if last_end is not None and source[last_end:m.start()].strip() == "":
            pieces[-1] += data
        else:
            pieces.append(data)
        last_end = m.end()
    return pieces


def decode_cpp(body: str) -> bytes:
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        n = body[i + 1]
        if n == "x":
            j = i + 2
            while j < len(body) and body[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(int(body[i + 2:j], 16) & 0xFF)
            i = j
            continue
        out += {"n": b"\n", "t": b"\t", "r": b"\r", "0": b"\0", "\\": b"\\", '"': b'"',
                "'": b"'"}.get(n, n.encode())
        i += 2
    return bytes(out)


def doc_texts(text: str):
    # Shell continuation lines inside double quotes lose the backslash and the line break.
    joined = re.sub(r"\\\n", "", text)
    found = [m.group(1) for m in re.finditer(r'"([^"\n]*)"', joined)]
    found += [m.group(1) for m in re.finditer(r"`([^`\n]*)`", joined)]
    return [f.encode("utf-8") for f in found]


candidates = []
for folder in ["tests", "bench", "gui", "tools", "render", "curves", "fuzz"]:
    for dirpath, _, files in os.walk(os.path.join(root, folder)):
        for f in sorted(files):
            path = os.path.join(dirpath, f)
            if f.endswith((".cpp", ".h")):
                candidates += cpp_literals(open(path, encoding="utf-8").read())
            elif os.path.basename(dirpath) == "definition_corpus":
                candidates.append(open(path, "rb").read())
for doc in ["README.md", "man/vorbel.1.in", "man/vorbel-render.1.in"]:
    text = open(os.path.join(root, doc), encoding="utf-8").read()
    if doc.startswith("man/"):
        text = text.replace("\\-", "-").replace("\\(em", "-")
    candidates += doc_texts(text)

# The lines of a curve file written in a test, and a definition quoted inside a scene.
for c in list(candidates):
    candidates += c.replace(b"\r", b"").split(b"\n")
    candidates += re.findall(rb'"([^"]*)"', c)

seen = set()
for c in candidates:
    if b"=" not in c or c in seen:
        continue
    seen.add(c)
    sys.stdout.write(escape(c) + "\n")
