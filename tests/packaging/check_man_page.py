#!/usr/bin/env python3
"""The manual page against the tool's live --help: every command and sub-command that --help
lists has a section (.SS "reg query") in COMMANDS, every option of a command's --help is an
entry (.TP) of its section, and the other way round; the global options are entries of OPTIONS.
-h/--help, which every command takes, is only listed under OPTIONS. Every environment variable
the sources read (getenv, EnvironmentText) has an entry in ENVIRONMENT.

usage: check_man_page.py TOOL MANPAGE SOURCE_DIR
"""
import re
import subprocess
import sys
from pathlib import Path

HELP_OPTIONS = {"-h", "--help"}


def help_text(tool, path):
    run = subprocess.run([tool, *path, "--help"], capture_output=True, text=True, check=False)
    if run.returncode != 0:
        sys.exit(f"{' '.join([tool, *path, '--help'])} exited {run.returncode}: {run.stderr}")
    return run.stdout


def parse_help(text):
    """(options, sub-commands) of one CLI11 help text."""
    options, commands, section = set(), [], None
    for line in text.splitlines():
        if re.match(r"^[A-Za-z][\w ]*:$", line):
            section = line[:-1]
            continue
        if section == "Options" and line.startswith("  -"):
            options.update(line.split()[0].split(","))
        elif section == "Subcommands" and re.match(r"^  [a-z]", line):
            commands.append(line.split()[0])
    return options, commands


def help_tree(tool, path=()):
    """{command path: options} for the tool and every sub-command below it."""
    options, commands = parse_help(help_text(tool, list(path)))
    tree = {path: options}
    for command in commands:
        tree.update(help_tree(tool, (*path, command)))
    return tree


def unescape(troff):
    text = re.sub(r"\\f[BIRP]", "", troff).replace("\\-", "-").replace("\\e", "\\")
    return text.replace('"', "")


def parse_man(page):
    """{command path: options} from the page, and the names of ENVIRONMENT."""
    tree, environment = {}, set()
    section, current, after_tp = None, None, False
    for raw in page.read_text().splitlines():
        if raw.startswith(".SH"):
            section = unescape(raw[3:]).strip()
            current = () if section == "OPTIONS" else None
            if current is not None:
                tree.setdefault(current, set())
            continue
        if raw.startswith(".SS") and section == "COMMANDS":
            current = tuple(unescape(raw[3:]).split())
            tree.setdefault(current, set())
            continue
        if raw.startswith(".TP"):
            after_tp = True
            continue
        if after_tp:
            after_tp = False
            term = unescape(raw)
            if current is not None:
                tree[current].update(re.findall(r"(?<![\w-])(--?[A-Za-z][\w-]*)", term))
            if section == "ENVIRONMENT":
                environment.update(re.findall(r"\b[A-Z][A-Z0-9_]{2,}\b", term))
    return tree, environment


def source_variables(source):
    names = set()
    for file in [*source.glob("src/**/*.cpp"), *source.glob("cli/*.cpp"),
                 *source.glob("modules/**/*.cpp")]:
        names.update(re.findall(r'(?:getenv|EnvironmentText)\("([A-Z][A-Z0-9_]*)"\)',
                                file.read_text(errors="replace")))
    return names


def main():
    tool, page, source = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    helped = help_tree(tool)
    manned, environment = parse_man(page)
    problems = []
    for path in sorted(set(helped) | set(manned)):
        name = " ".join(("printscout", *path))
        if path not in manned:
            problems.append(f"{name}: in --help, no section in the manual page")
            continue
        if path not in helped:
            problems.append(f"{name}: in the manual page, not in --help")
            continue
        want = helped[path] - HELP_OPTIONS if path else helped[path]
        for option in sorted(want - manned[path]):
            problems.append(f"{name}: option {option} of --help is not in the manual page")
        for option in sorted(manned[path] - want):
            problems.append(f"{name}: option {option} of the manual page is not in --help")
    for variable in sorted(source_variables(source) - environment):
        problems.append(f"environment variable {variable} is read but not in ENVIRONMENT")
    for problem in problems:
        print(problem)
    commands = len(helped)
    options = sum(len(o) for o in helped.values())
    print(f"{commands} command paths, {options} options compared; {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
