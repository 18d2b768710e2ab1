#!/usr/bin/env python3
"""Checks that every file includes only headers of libraries its target links.

The rule is direct: a file of target T that includes a header of library X
needs X in T's own link list (PUBLIC or PRIVATE); reaching X through another
library's link closure does not count. A header of a library needs X linked
PUBLIC, since whoever includes the header includes X's headers too. And a
library links X PUBLIC only when one of its headers includes X. The order of
the layers is the build's: a library can link only libraries defined before it.

A header belongs to the target whose sources list it, wherever its folder is
(src/ui/pages/graph is tav_ui_pages_graph, not tav_ui). A header no target lists, such
as a shared test rig, is read as part of each file that includes it.

Where the graph names its bands of folders (foundation, values, widgets, the
models, ui, root, bottom up), two more rules hold: no library of the models
links a library of the widgets or ui bands (so none reaches one, since the
bands below the models link none either), and no two top folders of src/
interleave in the layer list, so that each top folder holds one stretch of it.

Input: the graph that CMake writes at configure time (cmake/LayerGraph.cmake).
Exit status 1 and one line per fault when the tree breaks the rule.
"""

import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
HEADER_SUFFIXES = (".h", ".hpp")
LIBRARY_TYPES = {"STATIC_LIBRARY", "OBJECT_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY"}


def load_graph(path):
    with open(path, encoding="utf-8") as f:
        graph = json.load(f)
    base = os.path.dirname(os.path.abspath(path))
    root = os.path.normpath(os.path.join(base, graph["root"]))
    # the build folder may lie inside the tree; what is generated there is not checked
    generated = graph.get("generated")
    if generated:
        generated = os.path.normpath(os.path.join(base, generated))

    def absolute(p):
        return os.path.normpath(os.path.join(root, p))

    targets = {}
    for t in graph["targets"]:
        targets[t["name"]] = {
            "name": t["name"],
            "type": t["type"],
            "sources": [absolute(s) for s in t["sources"]],
            "include_dirs": [absolute(d) for d in t["include_dirs"] if d],
            "links": set(t["links"]),
            "public_links": set(t["public_links"]),
        }
    bands = [(b["name"], list(b["folders"])) for b in graph.get("bands", [])]
    return root, generated, targets, bands


def read_includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return INCLUDE.findall(f.read())


def resolve(kind, name, including_file, include_dirs):
    search = ([os.path.dirname(including_file)] if kind == '"' else []) + include_dirs
    for d in search:
        candidate = os.path.normpath(os.path.join(d, name))
        if os.path.isfile(candidate):
            return candidate
    return None


GUI_BANDS = ("widgets", "ui")
MODEL_BAND = "models"


def band_faults(root, targets, bands):
    """The models link no GUI library; the top folders do not interleave."""
    faults = []
    band_of = {}
    for name, folders in bands:
        for folder in folders:
            band_of[folder] = name

    def folder_of(target):
        """The deepest band folder that holds the library's sources."""
        best = None
        for source in target["sources"]:
            rel = os.path.relpath(source, os.path.join(root, "src")).replace(os.sep, "/")
            if rel.startswith(".."):
                continue
            for folder in band_of:
                if rel.startswith(folder + "/") and (best is None or len(folder) > len(best)):
                    best = folder
        return best

    library_band = {}
    for t in targets.values():
        if t["type"] in LIBRARY_TYPES:
            folder = folder_of(t)
            if folder is not None:
                library_band[t["name"]] = band_of[folder]
    for name, band in sorted(library_band.items()):
        if band != MODEL_BAND:
            continue
        for dep in sorted(targets[name]["links"]):
            if library_band.get(dep) in GUI_BANDS:
                faults.append(f"{name} is a library of the models and links {dep} of the {library_band[dep]} band: "
                              f"a model links no widget or sheet library")

    order = [folder for _, folders in bands for folder in folders]
    spans = {}
    for index, folder in enumerate(order):
        top = folder.split("/")[0]
        first, last = spans.get(top, (index, index))
        spans[top] = (min(first, index), max(last, index))
    tops = sorted(spans, key=lambda top: spans[top])
    for i, a in enumerate(tops):
        for b in tops[i + 1:]:
            (a_first, a_last), (b_first, b_last) = spans[a], spans[b]
            if a_first < b_first <= a_last < b_last:
                faults.append(f"src/{a} and src/{b} interleave in the layer list: "
                              f"{', '.join(f for f in order[a_first:b_last + 1] if f.split('/')[0] in (a, b))}")
    return faults


def check(root, generated, targets, bands=()):
    owners = {}
    for t in targets.values():
        for s in t["sources"]:
            owners.setdefault(s, t["name"])

    def inside(folder, path):
        return os.path.commonpath([folder, path]) == folder

    def under_root(path):
        return inside(root, path) and not (generated and inside(generated, path))

    def rel(path):
        return os.path.relpath(path, root)

    faults = []
    # (library, dependency) pairs that some header of the library needs
    public_needs = set()

    for t in targets.values():
        is_library = t["type"] in LIBRARY_TYPES
        for source in t["sources"]:
            if not under_root(source) or not os.path.isfile(source):
                continue
            public = is_library and source.endswith(HEADER_SUFFIXES)
            pending = [source]
            seen = {source}
            while pending:
                current = pending.pop()
                for kind, name in read_includes(current):
                    header = resolve(kind, name, current, t["include_dirs"])
                    if header is None or not under_root(header):
                        continue
                    owner = owners.get(header)
                    if owner is None:
                        # a header no target lists is part of its includer
                        if header not in seen:
                            seen.add(header)
                            pending.append(header)
                        continue
                    if owner == t["name"]:
                        continue
                    where = rel(current) if current == source else f"{rel(current)} (through {rel(source)})"
                    if owner not in t["links"]:
                        faults.append(f"{where} includes {name} of {owner}, but {t['name']} does not link {owner}")
                    elif public:
                        public_needs.add((t["name"], owner))
                        if owner not in t["public_links"]:
                            faults.append(f"{where} is a header of {t['name']} and includes {name} of {owner}, "
                                          f"so {t['name']} must link {owner} PUBLIC")

    for t in targets.values():
        for dep in sorted(t["public_links"]):
            if dep in targets and (t["name"], dep) not in public_needs:
                faults.append(f"{t['name']} links {dep} PUBLIC, but none of its headers includes {dep}: "
                              f"link it PRIVATE")
    faults.extend(band_faults(root, targets, bands))
    return sorted(set(faults))


def main(argv):
    if len(argv) != 2:
        print(f"usage: {argv[0]} <layer-graph.json>", file=sys.stderr)
        return 2
    root, generated, targets, bands = load_graph(argv[1])
    faults = check(root, generated, targets, bands)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layering fault(s)", file=sys.stderr)
        return 1
    print(f"layering holds for {len(targets)} targets")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
