#!/usr/bin/env python3
"""Draws the layers of the tree from its CMakeLists.txt files: for each library and
program of the project, the project's libraries it links directly.

    scripts/layers.py            prints the picture
    scripts/layers.py --check F  fails unless F holds it between its layers markers
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ["platform", "hashes", "road", "checksums", "ciphers", "gui", "apps"]
BEGIN, END = "<!-- layers: begin -->", "<!-- layers: end -->"


def commands(text, name):
    """The argument lists of every call of `name` in a CMake file."""
    text = re.sub(r"#[^\n]*", "", text)
    for match in re.finditer(r"\b%s\s*\(([^)]*)\)" % name, text):
        yield match.group(1).split()


def read_targets():
    """Every target of the project's folders: its node's name and what it links."""
    node, links = {}, {}
    for folder in FOLDERS:
        for cmake in sorted((ROOT / folder).rglob("CMakeLists.txt")):
            text = cmake.read_text()
            place = cmake.parent.relative_to(ROOT).as_posix()
            for args in commands(text, "add_library"):
                if len(args) >= 3 and args[1] == "ALIAS":
                    node[args[0]] = node[args[2]] = args[0].split("::", 1)[1]
                else:
                    node.setdefault(args[0], place)
            for args in commands(text, "add_executable"):
                node.setdefault(args[0], place)
            for args in commands(text, "target_link_libraries"):
                links.setdefault(args[0], []).extend(args[1:])
    return node, links


def picture():
    node, links = read_targets()
    # A library without an alias is a part of the folder it is in (a program's
    # form or arguments, a backend of the toolkit): it is drawn as that folder.
    for target, name in list(node.items()):
        if name.startswith("gui"):
            node[target] = "toolkit"
    edges = {}
    for target, deps in links.items():
        if target not in node:
            continue
        here = node[target]
        for dep in deps:
            there = node.get(dep)
            if there and there != here:
                edges.setdefault(here, set()).add(there)
        edges.setdefault(here, set())
    for name in set(node.values()):
        edges.setdefault(name, set())
    # Libraries by their folder where the alias names no folder.
    shown = {"toolkit": "gui", "cloak": "ciphers/cloak"}
    edges = {shown.get(k, k): {shown.get(d, d) for d in v} for k, v in edges.items()}
    order = ["apps/digestpad", "apps/cloakpad", "apps/digestsum", "apps/cloakcrypt",
             "gui", "checksums", "ciphers/cloak", "road", "ciphers", "hashes", "platform"]
    names = sorted(edges, key=lambda n: (order.index(n) if n in order else len(order), n))
    width = max(len(n) for n in names)
    lines = []
    for name in names:
        deps = ", ".join(sorted(edges[name])) or "(the system)"
        lines.append(f"{name.ljust(width)} -> {deps}")
    return "\n".join(lines)


def main():
    drawn = picture()
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        text = pathlib.Path(sys.argv[2]).read_text()
        try:
            shown = text.split(BEGIN, 1)[1].split(END, 1)[0]
        except IndexError:
            sys.exit(f"{sys.argv[2]}: no {BEGIN} ... {END} block")
        shown = shown.strip().removeprefix("```").removesuffix("```").strip()
        if shown != drawn:
            sys.exit(f"{sys.argv[2]}: the layers picture is not the build's; it should read:\n"
                     f"{drawn}")
        return
    print(drawn)


if __name__ == "__main__":
    main()
