#!/usr/bin/env python3
"""Checks that the folders of a source tree show its layers.

    scripts/check-layers.sh [SRC]        (SRC defaults to src/ of this checkout)

Every directory under SRC, at any depth, is one node (src/chart and src/chart/screens are two).
A file in directory A that includes "B/..." (a path found under SRC) draws an arrow from A to B.
The check fails, naming what it found, when
  - the arrows between directories form a cycle;
  - a file includes from an executable's own folder (a folder holding sources that a CMake
    add_executable names) from outside that folder;
  - one directory holds sources of more than one target (the targets named by the
    target_sources, add_library and add_executable commands of the CMake files under SRC);
  - a folder includes from a folder of a target that its own target does not link, directly or
    through others (target_link_libraries): the core never includes a picture or a screen, the
    screens never include a command.
Prints the figures (directories, arrows) when it passes.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CMAKE_COMMAND = re.compile(r"\b(target_sources|add_library|add_executable|target_link_libraries)\s*\(([^()]*)\)", re.S)
SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".h", ".hpp")


def source_files(root):
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def node_of(root, path):
    return os.path.relpath(os.path.dirname(path), root)


def include_arrows(root):
    """{(from_dir, to_dir): [(file, included)]} for includes that resolve under root."""
    arrows = {}
    for path in source_files(root):
        with open(path, encoding="utf-8", errors="replace") as text:
            for line in text:
                match = INCLUDE.match(line)
                if not match or not os.path.isfile(os.path.join(root, match.group(1))):
                    continue
                included = match.group(1)
                source, target = node_of(root, path), os.path.dirname(included) or "."
                if source != target:
                    arrows.setdefault((source, target), []).append((os.path.relpath(path, root), included))
    return arrows


def find_cycle(nodes, arrows):
    """One cycle of the directory graph, from its smallest node round to it again, or None."""
    following = {}
    for source, target in arrows:
        following.setdefault(source, set()).add(target)
    state = {}
    for start in sorted(nodes):
        if state.get(start):
            continue
        stack = [(start, iter(sorted(following.get(start, ()))))]
        path = [start]
        state[start] = "open"
        while stack:
            node, rest = stack[-1]
            step = next(rest, None)
            if step is None:
                state[node] = "done"
                stack.pop()
                path.pop()
            elif state.get(step) == "open":
                cycle = path[path.index(step):]
                first = cycle.index(min(cycle))
                cycle = cycle[first:] + cycle[:first]
                return cycle + [cycle[0]]
            elif not state.get(step):
                state[step] = "open"
                path.append(step)
                stack.append((step, iter(sorted(following.get(step, ())))))
    return None


def cmake_targets(root):
    """({source_dir: {target}}, {folder of an executable's sources}, {target: {linked target}})
    from the CMake files under root."""
    targets_of_dir, executable_dirs, links = {}, set(), {}
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if name != "CMakeLists.txt" and not name.endswith(".cmake"):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as text:
                body = re.sub(r"#[^\n]*", "", text.read())
            for command, args in CMAKE_COMMAND.findall(body):
                words = args.split()
                if not words:
                    continue
                target = words[0]
                if command == "target_link_libraries":
                    links.setdefault(target, set()).update(words[1:])
                    continue
                for word in words[1:]:
                    word = word.replace("${CMAKE_CURRENT_LIST_DIR}", folder)
                    word = word.replace("${CMAKE_CURRENT_SOURCE_DIR}", folder)
                    if "$" in word or not word.endswith(SOURCE_SUFFIXES):
                        continue
                    path = os.path.normpath(os.path.join(folder, word))
                    node = node_of(root, path)
                    targets_of_dir.setdefault(node, set()).add(target)
                    if command == "add_executable":
                        executable_dirs.add(node)
    return targets_of_dir, executable_dirs, links


def reachable(links, target):
    """The targets target links, directly or through others."""
    seen, todo = set(), [target]
    while todo:
        for linked in links.get(todo.pop(), ()):
            if linked not in seen:
                seen.add(linked)
                todo.append(linked)
    return seen


def problems(root):
    found = []
    arrows = include_arrows(root)
    nodes = {node_of(root, path) for path in source_files(root)} | {n for arrow in arrows for n in arrow}
    cycle = find_cycle(nodes, arrows)
    if cycle:
        found.append("folder cycle: " + " -> ".join(cycle))
        for source, target in zip(cycle, cycle[1:]):
            file, included = arrows[(source, target)][0]
            found.append(f"  {file} includes \"{included}\"")
    targets_of_dir, executable_dirs, links = cmake_targets(root)
    for (source, target), files in sorted(arrows.items()):
        if target in executable_dirs:
            for file, included in files:
                found.append(f"include from the executable's folder {target}/: {file} includes \"{included}\"")
        elif len(targets_of_dir.get(source, ())) == 1 and len(targets_of_dir.get(target, ())) == 1:
            (lower,), (upper,) = targets_of_dir[target], targets_of_dir[source]
            if lower != upper and lower not in reachable(links, upper):
                file, included = files[0]
                found.append(f"folder {source}/ ({upper}) includes from {target}/ ({lower}), which {upper} "
                             f"does not link: {file} includes \"{included}\"")
    for node, targets in sorted(targets_of_dir.items()):
        if len(targets) > 1:
            found.append(f"folder {node}/ holds sources of several targets: {', '.join(sorted(targets))}")
    return found, len(nodes), len(arrows)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    if not os.path.isdir(root):
        print(f"check-layers: no folder {root}", file=sys.stderr)
        return 2
    found, nodes, arrows = problems(root)
    for line in found:
        print(line, file=sys.stderr)
    if found:
        return 1
    print(f"check-layers: {nodes} folders, {arrows} arrows between them, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
