#!/usr/bin/env python3
"""scripts/check-layers on small source trees, against the table of docs/architecture.md:
arrows the table allows pass; an arrow up the layers, a folder missing from the table, the old
place of a moving folder used from below it, and a table that allows a cycle fail."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("PRINTSCOUT_SOURCE_DIR", Path(__file__).resolve().parents[2]))
SCRIPT = SOURCE_DIR / "scripts" / "check-layers"
TABLE = SOURCE_DIR / "docs" / "architecture.md"


def run(files, table=TABLE):
    """Writes the files (path below the tree -> text) and runs the check: (status, output)."""
    with tempfile.TemporaryDirectory() as root:
        for relative, text in files.items():
            path = Path(root) / relative
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        result = subprocess.run(
            [sys.executable, str(SCRIPT), "--root", root, "--table", str(table)],
            capture_output=True, text=True, check=False)
        return result.returncode, result.stdout + result.stderr


class CheckLayers(unittest.TestCase):
    def test_allowed_arrows_pass(self):
        status, output = run({
            "src/platform/registry.h": "#include <string>\n",
            "src/ui/dialog.h": '#include "platform/registry.h"\n',
            "src/ui/qt/host.cpp": '#include <QWidget>\n#include "ui/dialog.h"\n',
            "src/caller/caller_codes.cpp": '#include "caller/caller_codes.h"\n#include "platform/x.h"\n',
            "src/discovery/state.cpp": '#include "identify/report.h"\n#include "caller/module_state.h"\n',
            "src/dialogs/dlg.cpp": '#include "discovery/state.h"\n#include "ui/dialog.h"\n',
            "src/interface/exports.cpp": '#include "printscout/printscout.h"\n#include "dialogs/dlg.h"\n',
            "src/snmp/loop.cpp": '#include "loop.h"\n',
        })
        self.assertEqual(status, 0, output)

    def test_arrows_up_the_layers_fail(self):
        cases = [
            ("src/discovery/state.cpp", '#include "dialogs/discovery_dlg.h"\n',
             "src/discovery/state.cpp:1: discovery may not include dialogs"),
            ("src/identify/report.cpp", '#include <vector>\n\n#include "dialogs/discovery_dlg.h"\n',
             "src/identify/report.cpp:3: identify may not include dialogs"),
            ("src/snmpsettings/sync.cpp", '#include "interface/module_state.h"\n',
             "src/snmpsettings/sync.cpp:1: snmpsettings may not include interface"),
            ("src/caller/state.cpp", '#include "snmpsettings/store.h"\n',
             "src/caller/state.cpp:1: caller may not include snmpsettings"),
            ("src/platform/box.cpp", '#include "ui/dialog_host.h"\n',
             "src/platform/box.cpp:1: platform may not include ui"),
            ("src/ui/dialog.cpp", '  #  include "ui/qt/host.h"\n',
             "src/ui/dialog.cpp:1: ui may not include ui/qt"),
            ("src/address/text.cpp", '#include "printscout/printscout.h"\n',
             "src/address/text.cpp:1: address may not include printscout"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                status, output = run({path: text})
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)

    def test_angle_includes_of_project_headers_count(self):
        status, output = run({
            "src/dialogs/dlg.h": "#pragma once\n",
            "src/discovery/state.cpp": "#include <dialogs/dlg.h>\n",
        })
        self.assertEqual(status, 1, output)
        self.assertIn("discovery may not include dialogs", output)

    def test_folders_missing_from_the_table_fail(self):
        status, output = run({"src/search/pass.cpp": '#include "platform/x.h"\n'})
        self.assertEqual(status, 1, output)
        self.assertIn("src/search/pass.cpp: its folder is not in the layer table", output)
        status, output = run({"src/discovery/pass.cpp": '#include "search/pass.h"\n'})
        self.assertEqual(status, 1, output)
        self.assertIn("search/pass.h is in no known folder", output)

    def test_a_file_left_in_the_old_dialog_layer_folder_is_platform(self):
        # The table without any section of moving folders: src/platform/ui is platform.
        table = TABLE.read_text().split("## Folders on their way")[0]
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "table.md"
            path.write_text(table)
            status, output = run({"src/ui/dialog.cpp": '#include "platform/x.h"\n'}, table=path)
            self.assertEqual(status, 0, output)
            status, output = run({"src/platform/ui/left.cpp": '#include "ui/dialog.h"\n'},
                                 table=path)
            self.assertEqual(status, 1, output)
            self.assertIn("platform may not include ui", output)

    def test_a_table_that_allows_a_cycle_is_refused(self):
        table = textwrap.dedent("""\
            ## Which folder may include which

            | Folder | Layer | May include |
            |---|---|---|
            | `platform` | os | (itself only) |
            | `discovery` | engine | `dialogs`, `platform` |
            | `dialogs` | dialogs | `discovery` |

            ## Folders on their way

            | Old folder | Counts as |
            |---|---|
            | `platform/ui` | `platform` |
            """)
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "table.md"
            path.write_text(table)
            status, output = run({"src/platform/a.h": ""}, table=path)
        self.assertEqual(status, 2, output)
        self.assertIn("the table allows a cycle: dialogs -> discovery -> dialogs", output)


if __name__ == "__main__":
    unittest.main()
