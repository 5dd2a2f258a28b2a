"""Loss and delay on the lab's links.

Loss: nftables in the hub (table `bridge pslabnet`) drops a random share of the frames the bridge
forwards to a printer's port ("in") and from it ("out"), each frame on its own, so each printer
loses its own share of a broadcast. Address resolution (ARP, neighbour solicitations and
adverts) is spared: a lost ARP would stall a printer for a second or more, a fault of another
kind than a lost datagram.

Delay: the kernel here has no netem, so a delayed link is no veth pair but two tap devices (the
host's eth0 and its hub port) joined by vde's wirefilter:
  dpipe  vde_plug tap://eth0 (host's namespace) = wirefilter -N -d D+J = vde_plug tap://PORT (hub)
Each frame waits D ms, give or take up to J ms (uniformly), in each direction, on its own
timer (-N: frames may overtake each other, as with jitter on a real path). A lab's `link` line
delays the client's link (so every printer, also behind the router); a printer's link-delay its
own link.
"""

import os
import socket
import subprocess
import time

from . import netns, state
from .config import LabError, LabPlan

TABLE = "pslabnet"
LOSS_SCALE = 10000  # percent with two decimals
TAP_READY_SECONDS = 10


def _threshold(percent: float) -> int:
    return int(round(percent * LOSS_SCALE / 100))


def loss_ruleset(plan: LabPlan, ports: dict) -> str:
    """ports: printer index -> its hub port. Empty when no printer loses anything."""
    chains = {}  # (direction, threshold) -> chain name
    maps = {"in": [], "out": []}
    for p in plan.printers:
        for direction, percent in zip(("in", "out"), plan.loss_of(p)):
            threshold = _threshold(percent)
            if threshold == 0:
                continue
            chain = chains.setdefault((direction, threshold), f"loss_{direction}_{threshold}")
            maps[direction].append(f'"{ports[p.index]}" : jump {chain}')
    if not chains:
        return ""
    body = ["    ether type arp accept",
            "    icmpv6 type { nd-neighbor-solicit, nd-neighbor-advert } accept"]
    if maps["in"]:
        body.append(f"    oifname vmap {{ {', '.join(maps['in'])} }}")
    if maps["out"]:
        body.append(f"    iifname vmap {{ {', '.join(maps['out'])} }}")
    text = [f"table bridge {TABLE} {{", "  chain forward {",
            "    type filter hook forward priority 0; policy accept;", *body, "  }"]
    for (_, threshold), name in sorted(chains.items()):
        text += [f"  chain {name} {{",
                 f"    numgen random mod {LOSS_SCALE} < {threshold} counter drop", "  }"]
    text.append("}")
    return "\n".join(text) + "\n"


def delayed_links(prefix: str, plan: LabPlan) -> list:
    """(hub port, host namespace, delay ms, jitter ms) of every link that gets a wirefilter."""
    links = []
    if plan.client.link and (plan.faults.delay_ms or plan.faults.jitter_ms):
        links.append(("c", netns.client_ns(prefix), plan.faults.delay_ms, plan.faults.jitter_ms))
    for p in plan.printers:
        if p.link_delay_ms or p.link_jitter_ms:
            links.append((f"p{p.index}", netns.printer_ns(prefix, p.index), p.link_delay_ms,
                          p.link_jitter_ms))
    for port, _, delay, jitter in links:
        if jitter > delay:
            raise LabError(f"link {port}: the jitter ({jitter} ms) may not exceed the delay "
                           f"({delay} ms)")
    return links


def _children(pid: int) -> list:
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(c) for c in f.read().split()]
    except OSError:
        return []


def _has_link(ns: str, name: str) -> bool:
    with netns.inside(ns):
        try:
            socket.if_nametoindex(name)
            return True
        except OSError:
            return False


def start_delay_lines(prefix: str, links: list):
    """Starts a wirefilter chain per link and waits until both taps of each exist."""
    if not links:
        return
    folder = os.path.join(state.lab_dir(prefix), "links")
    os.makedirs(folder, mode=0o755, exist_ok=True)
    hub = netns.hub_ns(prefix)
    started = []
    for port, ns, delay, jitter in links:
        spec = f"{delay}+{jitter}U" if jitter else str(delay)
        argv = ["dpipe", "ip", "netns", "exec", ns, "vde_plug", "tap://eth0", "=",
                "wirefilter", "-N", "-d", spec, "=",
                "ip", "netns", "exec", hub, "vde_plug", f"tap://{port}"]
        log = open(os.path.join(folder, f"{port}.log"), "w")
        try:
            # dpipe makes a process group of its own (and fails in a new session).
            proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=subprocess.STDOUT)
        except OSError as e:
            raise LabError(f"cannot start vde's dpipe for link {port} ({e.strerror}); "
                           "scripts/install-deps installs vde2") from None
        finally:
            log.close()
        state.record_process(folder, f"{port}-dpipe", proc.pid)
        started.append((port, ns, proc))
    deadline = time.monotonic() + TAP_READY_SECONDS
    for port, ns, proc in started:
        while not (_has_link(ns, "eth0") and _has_link(hub, port)):
            if proc.poll() is not None or time.monotonic() > deadline:
                with open(os.path.join(folder, f"{port}.log"), errors="replace") as f:
                    tail = f.read()[-300:].strip()
                raise LabError(f"the delayed link {port} did not come up: {tail}")
            time.sleep(0.02)
        for n, child in enumerate(_children(proc.pid)):
            state.record_process(folder, f"{port}-{n}", child)
