#!/usr/bin/env python3
"""scripts/check_layers.py on a tiny tree (data/): tav_low, tav_high above it,
tav_high_base in a sub-folder of high/ as a library of its own, a model
library (tav_model) below the sheets that show it (tav_sheets), a widget
library (tav_widgets) below the models, and a test program whose rig header
(Rig.h) no target lists. The graph's bands put widgets/ below the models
(low/, high/, model/) and sheets/ in the ui band above them."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check_layers.py")
sys.path.insert(0, os.path.dirname(SCRIPT))

sys.dont_write_bytecode = True  # keep the source tree clean
import check_layers  # noqa: E402


def add_include(path, header):
    def change(tree, graph):
        with open(os.path.join(tree, path), "a", encoding="utf-8") as f:
            f.write(f'#include "{header}"\n')
    return change


def link(target, dep, public):
    def change(tree, graph):
        entry = next(t for t in graph["targets"] if t["name"] == target)
        for key in ("links", "public_links"):
            if dep in entry[key]:
                entry[key].remove(dep)
        entry["links"].append(dep)
        if public:
            entry["public_links"].append(dep)
    return change


def both(*changes):
    def change(tree, graph):
        for c in changes:
            c(tree, graph)
    return change


def bands(**folders):
    def change(tree, graph):
        for band in graph["bands"]:
            if band["name"] in folders:
                band["folders"] = folders[band["name"]]
    return change


CASES = [
    ("a lower library includes a higher one's header",
     add_include("src/low/Low.cpp", "high/High.h"),
     ["src/low/Low.cpp includes high/High.h of tav_high, but tav_low does not link tav_high"]),
    ("a library in a sub-folder of another is a library of its own",
     add_include("src/high/High.cpp", "high/base/Base.h"),
     ["src/high/High.cpp includes high/base/Base.h of tav_high_base, but tav_high does not link tav_high_base"]),
    ("reaching a library through another's link closure is not linking it",
     add_include("tests/high/HighTest.cpp", "high/base/Base.h"),
     ["tests/high/HighTest.cpp includes high/base/Base.h of tav_high_base, "
      "but tav_high_tests does not link tav_high_base"]),
    ("a header no target lists counts as part of the file that includes it",
     add_include("tests/high/Rig.h", "high/base/Base.h"),
     ["tests/high/Rig.h (through tests/high/HighTest.cpp) includes high/base/Base.h of tav_high_base, "
      "but tav_high_tests does not link tav_high_base"]),
    ("a header that includes a library linked PRIVATE",
     add_include("src/high/base/Base.h", "low/Low.h"),
     ["src/high/base/Base.h is a header of tav_high_base and includes low/Low.h of tav_low, "
      "so tav_high_base must link tav_low PUBLIC"]),
    ("a model library that includes a sheet header, as a model class deriving a sheet base would",
     add_include("src/model/Model.h", "sheets/Sheet.h"),
     ["src/model/Model.h includes sheets/Sheet.h of tav_sheets, but tav_model does not link tav_sheets"]),
    ("a model library that includes a widget header, linking the widgets to do so",
     both(link("tav_model", "tav_widgets", public=True), add_include("src/model/Model.h", "widgets/Widget.h")),
     ["tav_model is a library of the models and links tav_widgets of the widgets band: "
      "a model links no widget or sheet library"]),
    ("two top folders that interleave in the layer list",
     bands(models=["low", "high", "model", "high/base", "model/more"]),
     ["src/high and src/model interleave in the layer list: high, model, high/base, model/more"]),
    ("a PUBLIC link that no header needs",
     link("tav_high_base", "tav_low", public=True),
     ["tav_high_base links tav_low PUBLIC, but none of its headers includes tav_low: link it PRIVATE"]),
]


class CheckLayersTest(unittest.TestCase):
    def fixture(self):
        """A fresh copy of the tiny tree, removed after the test."""
        tree = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, tree)
        shutil.copytree(os.path.join(HERE, "data"), tree, dirs_exist_ok=True)
        return tree

    def run_after(self, change):
        tree = self.fixture()
        graph_path = os.path.join(tree, "graph.json")
        with open(graph_path, encoding="utf-8") as f:
            graph = json.load(f)
        change(tree, graph)
        with open(graph_path, "w", encoding="utf-8") as f:
            json.dump(graph, f)
        return graph_path

    def faults_after(self, change):
        return check_layers.check(*check_layers.load_graph(self.run_after(change)))

    def test_the_fixture_as_it_is_holds(self):
        self.assertEqual(self.faults_after(lambda tree, graph: None), [])

    def test_each_fault_is_reported_once_and_exactly(self):
        for what, change, expected in CASES:
            with self.subTest(what):
                self.assertEqual(self.faults_after(change), expected)

    def test_the_command_fails_and_names_the_fault(self):
        graph_path = self.run_after(add_include("src/low/Low.h", "high/High.h"))
        run = subprocess.run([sys.executable, SCRIPT, graph_path], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("src/low/Low.h includes high/High.h of tav_high, but tav_low does not link tav_high", run.stdout)


if __name__ == "__main__":
    unittest.main()
