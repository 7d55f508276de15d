#!/usr/bin/env python3
"""Lists the game's headers whose declared functions are defined in a source of another name.

Every header a/b.h of the game's folders (base/ to app/) should have its functions defined in a/b.cpp. For
each function a header declares at file scope (not inline, not a template, not a class member), the tool looks
for its definition in the game's sources; one defined in another source is a finding, printed as
`HEADER: NAME defined in SOURCE`. A header of inline helpers only declares nothing and is never a finding.

A header that gathers the entries of several sources on purpose is named in the list of shared headers
(tools/headercheck/shared.txt: one path a line, then its reason after " -- "); its findings are not printed,
but a listed header without findings is (the list must shrink with the tree).

Usage: headercheck.py ROOT [--list]. Exit 0 without findings, 1 with them. --list prints, per header, how many
of its functions are defined elsewhere and where (listed headers too), and exits 0.
"""
import os
import re
import sys

GAME_FOLDERS = ["base", "gfx", "sound", "ui", "data", "battle", "field", "event", "menu", "app"]

NAME = re.compile(r"([A-Za-z_]\w*)\s*\($")
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "static_assert", "alignof", "decltype"}


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    # String and character literals cannot hold a parenthesis that matters here, but they may hold quotes.
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"'(?:\\.|[^'\\\n])*'", "''", text)


def file_scope_statements(text):
    """Yields (head, terminator) for each statement at file scope (or inside a named or anonymous namespace,
    with anonymous flagged): head is the text before the first '(' group's end, terminator ';' or '{'."""
    depth = 0          # braces that are not namespaces
    namespaces = []    # True for an anonymous namespace
    start = 0
    i = 0
    n = len(text)
    paren = 0
    while i < n:
        c = text[i]
        if c == "(":
            paren += 1
        elif c == ")":
            paren -= 1
        elif paren == 0 and c in ";{}":
            stmt = text[start:i].strip()
            if c == "{":
                m = re.match(r"^(?:inline\s+)?namespace\s*(\w*)\s*$", stmt)
                if depth == 0 and m:
                    namespaces.append(m.group(1) == "")
                    start = i + 1
                    i += 1
                    continue
                if depth == 0:
                    yield stmt, "{", any(namespaces)
                depth += 1
            elif c == "}":
                if depth == 0 and namespaces:
                    namespaces.pop()
                elif depth > 0:
                    depth -= 1
            elif c == ";" and depth == 0:
                yield stmt, ";", any(namespaces)
            start = i + 1
        i += 1


def function_name(stmt):
    """The name of the function a file-scope statement declares or defines, or None."""
    stmt = re.sub(r"\s+", " ", stmt)
    if not stmt or stmt.startswith("#"):
        stmt = "\n".join(l for l in stmt.split("\n") if not l.startswith("#"))
    # Preprocessor lines end up in the statement's front: drop them line by line.
    first = stmt.split("(", 1)
    if len(first) < 2:
        return None
    head = first[0].strip() + "("
    if re.match(r"^(typedef|using|struct|class|enum|union|template|extern\s+\"|static_assert)\b", head):
        return None
    if "=" in head or "operator" in head:
        return None
    m = NAME.search(head)
    if not m or m.group(1) in KEYWORDS:
        return None
    before = head[: m.start()].strip()
    if not before or before.endswith("::") or before.endswith("."):
        return None  # a call, a macro use, or a member's definition
    return m.group(1)


def drop_preprocessor(text):
    return "\n".join("" if l.lstrip().startswith("#") else l for l in text.split("\n"))


def declarations(path):
    text = drop_preprocessor(strip_comments(open(path, encoding="utf-8").read()))
    names = []
    for stmt, term, anonymous in file_scope_statements(text):
        if term != ";" or anonymous:
            continue
        flat = re.sub(r"\s+", " ", stmt)
        if re.match(r"^(inline|static|constexpr|consteval|template|extern|friend)\b", flat) and not re.match(
                r"^extern\s+\w[\w\s\*&:<>,]*\b\w+\s*\(", flat):
            continue
        if re.match(r"^extern\s", flat) and "(*" in flat:
            continue  # a pointer to a function is a variable
        name = function_name(flat)
        if name:
            names.append(name)
    return names


def definitions(path):
    text = drop_preprocessor(strip_comments(open(path, encoding="utf-8").read()))
    names = []
    for stmt, term, anonymous in file_scope_statements(text):
        if term != "{" or anonymous:
            continue
        flat = re.sub(r"\s+", " ", stmt)
        if re.match(r"^(static|template)\b", flat) or "(*" in flat.split("(", 1)[0] + "(":
            continue
        # A constructor's initialiser list or a trailing qualifier follows the parameter list.
        name = function_name(flat)
        if name:
            names.append(name)
    return names


def game_files(root, ext):
    for folder in GAME_FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for f in sorted(filenames):
                if f.endswith(ext):
                    yield os.path.relpath(os.path.join(dirpath, f), root)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-3], file=sys.stderr)
        return 2
    root = argv[1]
    listing = "--list" in argv[2:]
    defined = {}
    for src in game_files(root, ".cpp"):
        for name in definitions(os.path.join(root, src)):
            defined.setdefault(name, []).append(src)
    shared = set()
    shared_list = os.path.join(root, "tools", "headercheck", "shared.txt")
    if os.path.exists(shared_list):
        for line in open(shared_list, encoding="utf-8"):
            line = line.split(" -- ", 1)[0].strip()
            if line and not line.startswith("#"):
                shared.add(line)
    findings = 0
    seen_shared = set()
    for header in game_files(root, ".h"):
        own = header[:-2] + ".cpp"
        elsewhere = {}
        declared = declarations(os.path.join(root, header))
        for name in declared:
            where = defined.get(name, [])
            if where and own not in where:
                elsewhere.setdefault(where[0], []).append(name)
        if not elsewhere:
            continue
        if header in shared:
            seen_shared.add(header)
        if listing:
            total = sum(len(v) for v in elsewhere.values())
            places = ", ".join(f"{src} ({len(v)})" for src, v in sorted(elsewhere.items()))
            print(f"{header}: {total} of {len(declared)} defined elsewhere: {places}")
        elif header in shared:
            continue
        else:
            for src, names in sorted(elsewhere.items()):
                for name in names:
                    print(f"{header}: {name} defined in {src}")
        if header not in shared:
            findings += 1
    if listing:
        print(f"{findings} headers")
        return 0
    for header in sorted(shared - seen_shared):
        print(f"{header}: listed as shared but its functions are all defined in its own source (or it is gone)")
        findings += 1
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
