"""Loss and delay on the lab's links.

Loss: nftables in the hub (table `bridge pslabnet`) drops a random share of the frames the bridge
forwards to a printer's port ("in") and from it ("out"), each frame on its own, so each printer
loses its own share of a broadcast. Address resolution (ARP, neighbour solicitations and
adverts) is spared: a lost ARP would stall a printer for a second or more, a fault of another
kind than a lost datagram.

Delay: the kernel here has no netem, so a delayed link is no veth pair but two tap devices (the
host's eth0 and its hub port), each owned by a two-port vde_switch, and vde's wirefilter between
the two switches:
  vde_switch -t eth0 (host's namespace) <- wirefilter -N -d D+J -> vde_switch -t PORT (hub)
(The switches' datagram sockets keep frames whole; wirefilter between two vde_plugs over dpipe's
pipes lost its framing under a burst of 250 answers and dropped half of them.) Each frame
waits D ms, give or take up to J ms (uniformly), in each direction, on its own timer (-N:
frames may overtake each other, as with jitter on a real path). A lab's `link` line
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


def loss_ruleset(plan: LabPlan, ports: dict, other_ports: tuple = ()) -> str:
    """ports: printer index -> its hub port; other_ports: hub ports of other printer hosts,
    which get the lab's loss. Empty when nothing loses anything."""
    chains = {}  # (direction, threshold) -> chain name
    maps = {"in": [], "out": []}
    losses = [(ports[p.index], plan.loss_of(p)) for p in plan.printers]
    losses += [(port, (plan.faults.loss_in, plan.faults.loss_out)) for port in other_ports]
    for port, pair in losses:
        for direction, percent in zip(("in", "out"), pair):
            threshold = _threshold(percent)
            if threshold == 0:
                continue
            chain = chains.setdefault((direction, threshold), f"loss_{direction}_{threshold}")
            maps[direction].append(f'"{port}" : jump {chain}')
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


def _has_link(ns: str, name: str) -> bool:
    with netns.inside(ns):
        try:
            socket.if_nametoindex(name)
            return True
        except OSError:
            return False


def _read_pid(path: str):
    try:
        with open(path) as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None


def _start_daemon(argv: list, ns: str, folder: str, name: str, log_path: str, deadline: float):
    """Runs a vde program as a daemon (in the foreground both read a console from standard
    input, and wirefilter then forwards nothing) and records its pid."""
    pidfile = os.path.join(folder, f"{name}.vdepid")
    with open(log_path, "a") as log:
        try:
            netns.spawn_in(ns, argv + ["--daemon", "--pidfile", pidfile],
                           stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT).wait()
        except OSError as e:
            raise LabError(f"cannot start {argv[0]} ({e.strerror}); scripts/install-deps "
                           "installs vde2") from None
    pid = _read_pid(pidfile)  # the daemon writes it after its parent has gone
    while pid is None and time.monotonic() < deadline:
        time.sleep(0.01)
        pid = _read_pid(pidfile)
    if pid is None:
        raise LabError(f"{argv[0]} did not start (see {log_path})")
    state.record_process(folder, name, pid)


def start_delay_lines(prefix: str, links: list):
    """Starts the switches and the wirefilter of each link, waits until both taps exist."""
    if not links:
        return
    folder = os.path.join(state.lab_dir(prefix), "links")
    os.makedirs(folder, mode=0o755, exist_ok=True)
    hub = netns.hub_ns(prefix)
    deadline = time.monotonic() + TAP_READY_SECONDS
    for port, ns, delay, jitter in links:
        log = os.path.join(folder, f"{port}.log")
        ends = ((f"{port}-host", ns, "eth0"), (f"{port}-hub", hub, port))
        for name, where, tap in ends:
            # A hub that owns the tap (with two ports it hangs the second comer: one is kept back).
            _start_daemon(["vde_switch", "-x", "-n", "4", "-s", os.path.join(folder, name),
                           "-t", tap], where, folder, name, log, deadline)
            while not _has_link(where, tap):
                if time.monotonic() > deadline:
                    raise LabError(f"the delayed link {port} did not come up (see {log})")
                time.sleep(0.02)
        link_delay = f"{delay}+{jitter}U" if jitter else str(delay)
        wire = ":".join(os.path.join(folder, name) for name, _, _ in ends)
        _start_daemon(["wirefilter", "-N", "-d", link_delay, "-v", wire], ns, folder,
                      f"{port}-wirefilter", log, deadline)
