"""What a lab leaves on disk: its folder under /run/printscout-lab, the owner, the processes.

Every process the lab starts is written to a pid file at once, with its start time, so that
`down` ends exactly those processes (and never a later process that got the same pid), also for
a lab whose `up` died half-way.
"""

import json
import os
import signal
import time

STATE_ROOT = os.environ.get("PRINTSCOUT_LAB_STATE", "/run/printscout-lab")


def lab_dir(prefix: str) -> str:
    return os.path.join(STATE_ROOT, prefix)


def printer_dir(prefix: str, index: int) -> str:
    return os.path.join(lab_dir(prefix), f"p{index}")


def proc_start_time(pid: int):
    """The process's start time in clock ticks since boot, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            data = f.read()
    except OSError:
        return None
    # The command name may hold spaces and parentheses; fields follow the last ')'.
    fields = data[data.rindex(")") + 2:].split()
    if fields[0] == "Z":
        return None
    return int(fields[19])


def alive(pid: int, start_time) -> bool:
    return pid > 0 and proc_start_time(pid) == start_time


def write_json(path: str, data):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        json.dump(data, f, indent=1)
    os.replace(tmp, path)


def read_json(path: str):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def record_process(folder: str, role: str, pid: int):
    """Writes folder/ROLE.pid with "pid starttime"."""
    start = proc_start_time(pid)
    with open(os.path.join(folder, f"{role}.pid"), "w") as f:
        f.write(f"{pid} {start}\n")


def recorded_processes(prefix: str) -> list:
    """(pid, starttime, pidfile) of every process the lab recorded."""
    out = []
    root = lab_dir(prefix)
    for dirpath, _, files in os.walk(root):
        for name in files:
            if name.endswith(".pid"):
                path = os.path.join(dirpath, name)
                try:
                    with open(path) as f:
                        pid_text, start_text = f.read().split()[:2]
                    start = None if start_text == "None" else int(start_text)
                    out.append((int(pid_text), start, path))
                except (OSError, ValueError):
                    continue
    return out


def end_processes(procs: list, grace: float = 3.0):
    """SIGTERM to each recorded process still alive, SIGKILL to those left after `grace`."""
    live = [(pid, start) for pid, start, _ in procs if start is not None and alive(pid, start)]
    for pid, _ in live:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + grace
    while live and time.monotonic() < deadline:
        for pid, _ in live:
            try:  # reap our own children; others are reaped by init
                os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                pass
        live = [(pid, start) for pid, start in live if alive(pid, start)]
        if live:
            time.sleep(0.02)
    for pid, start in live:
        if alive(pid, start):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def owner_of(prefix: str):
    data = read_json(os.path.join(lab_dir(prefix), "owner.json"))
    if not data:
        return None
    return data


def owner_gone(prefix: str) -> bool:
    owner = owner_of(prefix)
    if owner is None:
        # A folder without an owner file is a lab whose `up` died at its very start: give it a
        # minute before calling it abandoned.
        try:
            return time.time() - os.stat(lab_dir(prefix)).st_mtime > 60
        except OSError:
            return True
    if owner.get("pid") is None:
        return False  # kept until `down`
    return not alive(owner["pid"], owner.get("start"))


def labs() -> list:
    try:
        return sorted(os.listdir(STATE_ROOT))
    except FileNotFoundError:
        return []
