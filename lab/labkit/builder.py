"""Builds and removes a lab.

Layout: a hub namespace holding the bridge br0, a client namespace and one namespace per
printer; with a router line also a router namespace and one more bridge per printer network
(topology.py). Each veth pair is created inside the hub with its far end placed straight into its
namespace, so nothing of a lab ever exists in the host's namespace, and two labs (each with its
own hub) cannot see each other. The steps run for all namespaces at once where they can:
children inherit the namespace their parent thread was in when it forked.
"""

import json
import os
import shutil
import subprocess
import sys
import time

from . import agents, firewall, linkfaults, netns, router, state
from .config import LabError, LabPlan
from .topology import Topology

SYSCTLS_COMMON = {
    # Addresses are usable at once: no duplicate address detection, no autoconfiguration.
    "net.ipv6.conf.all.accept_dad": 0,
    "net.ipv6.conf.default.accept_dad": 0,
    "net.ipv6.conf.all.accept_ra": 0,
    "net.ipv6.conf.default.accept_ra": 0,
    "net.ipv6.conf.default.router_solicitations": 0,
    "net.ipv6.conf.default.addr_gen_mode": 1,
}
# snmpsim opens 0.0.0.0:161 and [::]:161; a dual-stack [::] socket would get every IPv4
# broadcast a second time.
SYSCTLS_PRINTER = {"net.ipv6.bindv6only": 1}
SYSCTLS_HUB = {"net.ipv6.conf.all.disable_ipv6": 1, "net.ipv6.conf.default.disable_ipv6": 1}
PARALLEL = 32
AGENT_READY_SECONDS = 60


def _log(quiet: bool, text: str):
    if not quiet:
        print(text, file=sys.stderr, flush=True)


def _run(argv: list, input_text: str = None, what: str = ""):
    result = subprocess.run(argv, input=input_text, capture_output=True, text=True)
    if result.returncode != 0:
        raise LabError(f"{what or argv[0]} failed: {result.stderr.strip() or result.stdout.strip()}")
    return result


def _run_all_in(jobs: list, what: str):
    """jobs: (namespace, argv, stdin text). Runs them with at most PARALLEL at a time."""
    pending = list(jobs)
    running = []
    failures = []
    while pending or running:
        while pending and len(running) < PARALLEL:
            ns, argv, text = pending.pop(0)
            proc = netns.spawn_in(ns, argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
            if text is not None:
                proc.stdin.write(text)
            proc.stdin.close()
            proc.stdin = None  # so that communicate() does not flush it again
            running.append((ns, proc))
        ns, proc = running.pop(0)
        _, err = proc.communicate()
        if proc.returncode != 0:
            failures.append(f"{ns}: {err.strip()}")
    if failures:
        raise LabError(f"{what} failed: " + "; ".join(failures[:5]))


def _client_batch(plan: LabPlan, topology: Topology) -> str:
    c = plan.client
    lines = ["link set lo up"]
    if c.link:
        lines += [f"link set eth0 address {netns.CLIENT_MAC}", "link set eth0 addrgenmode none",
                  "link set eth0 up"]
        if c.ipv4:
            lines += [f"addr add {netns.CLIENT_IPV4}/24 brd + dev eth0",
                      # The limited broadcast 255.255.255.255 needs a route to leave by.
                      "route add default dev eth0"]
        if c.ipv6 in ("global", "linklocal"):
            lines.append(f"addr add {netns.link_local(netns.CLIENT_MAC)}/64 dev eth0 nodad")
        if c.ipv6 == "global":
            lines.append(f"addr add {netns.CLIENT_IPV6}/64 dev eth0 nodad")
        if topology.router_ports:
            lines += router.client_routes(topology, c.ipv4, c.ipv6 != "no")
    return "\n".join(lines) + "\n"


def _printer_batch(index: int, topology: Topology) -> str:
    mac = netns.printer_mac(index)
    place = topology.place(index)
    lines = [
        "link set lo up",
        f"link set eth0 address {mac}",  # a delayed link's tap comes with a random one
        "link set eth0 addrgenmode none",
        "link set eth0 up",
        f"addr add {place.ipv4}/{place.prefix4} brd + dev eth0",
        f"addr add {netns.link_local(mac)}/64 dev eth0 nodad",
    ]
    if place.ipv6:
        lines.append(f"addr add {place.ipv6}/{place.prefix6} dev eth0 nodad")
    if place.gateway4:
        lines.append(f"route add default via {place.gateway4} dev eth0")
    if place.gateway6:
        lines.append(f"route add default via {place.gateway6} dev eth0")
    return "\n".join(lines) + "\n"


def _hub_batch(prefix: str, plan: LabPlan, topology: Topology, tapped: set) -> str:
    """tapped: hub ports that are taps of a delayed link (they exist already)."""
    lines = ["link set lo up"]
    for bridge in topology.bridges:
        lines += [f"link add {bridge} type bridge stp_state 0 mcast_snooping 0",
                  f"link set {bridge} up"]
    ends = []
    if plan.client.link:
        ends.append(("c", "br0", netns.client_ns(prefix), "eth0", netns.CLIENT_MAC))
    for port in topology.router_ports:
        ends.append((port.hub_port, port.bridge, netns.router_ns(prefix), port.name, port.mac))
    for p in plan.printers:
        place = topology.place(p.index)
        ends.append((place.port, place.bridge, netns.printer_ns(prefix, p.index), "eth0",
                     netns.printer_mac(p.index)))
    for port, bridge, ns, peer, mac in ends:
        if port not in tapped:
            lines.append(f"link add {port} type veth peer name {peer} address {mac} netns {ns}")
        lines.append(f"link set {port} master {bridge} up")
    return "\n".join(lines) + "\n"


def _owner_record(owner_pid):
    if owner_pid is None:
        return {"pid": None, "start": None}
    start = state.proc_start_time(owner_pid)
    if start is None:
        raise LabError(f"owner process {owner_pid} does not exist")
    return {"pid": owner_pid, "start": start}


def _udp_ports(pid: int) -> set:
    """("udp"|"udp6", port) of the UDP sockets that process pid itself holds."""
    inodes = set()
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                target = os.readlink(f"/proc/{pid}/fd/{fd}")
            except OSError:
                continue
            if target.startswith("socket:["):
                inodes.add(target[8:-1])
    except OSError:
        return set()
    ports = set()
    for name in ("udp", "udp6"):
        try:
            with open(f"/proc/{pid}/net/{name}") as f:
                next(f)
                for line in f:
                    fields = line.split()
                    if fields[9] in inodes:
                        ports.add((name, int(fields[1].rsplit(":", 1)[1], 16)))
        except OSError:
            pass
    return ports


def _agent_ready(pid: int, relayed: bool) -> bool:
    ports = _udp_ports(pid)
    if relayed:
        return ("udp", agents.RELAY_PORT) in ports
    return ("udp", 161) in ports and ("udp6", 161) in ports


def up(prefix: str, plan: LabPlan, lab_text: str, owner_pid, quiet: bool = False):
    netns.check_prefix(prefix)
    if not plan.printers:
        raise LabError("the lab file lists no printers")
    if os.path.exists(state.lab_dir(prefix)) or netns.lab_namespaces_present(prefix):
        raise LabError(f"lab {prefix!r} exists already (lab down {prefix} removes it)")
    owner = _owner_record(owner_pid)
    os.makedirs(state.STATE_ROOT, mode=0o755, exist_ok=True)
    os.mkdir(state.lab_dir(prefix), 0o755)
    t0 = time.monotonic()
    try:
        state.write_json(os.path.join(state.lab_dir(prefix), "owner.json"), owner)
        with open(os.path.join(state.lab_dir(prefix), "lab.txt"), "w") as f:
            f.write(lab_text)
        _build(prefix, plan, quiet)
    except BaseException:
        down(prefix, quiet=True)
        raise
    _log(quiet, f"lab {prefix}: {len(plan.printers)} printers up in {time.monotonic() - t0:.1f} s")


def _printer_record(prefix: str, plan: LabPlan, topology: Topology, p) -> dict:
    mac = netns.printer_mac(p.index)
    place = topology.place(p.index)
    loss_in, loss_out = plan.loss_of(p)
    settings = dict(p.settings(), engineID=agents.engine_id(p), gateway4=place.gateway4,
                    gateway6=place.gateway6, **{"loss-in": f"{loss_in:g}",
                                                "loss-out": f"{loss_out:g}"})
    return {"index": p.index, "name": netns.printer_ns(prefix, p.index), "ipv4": place.ipv4,
            "ipv6": place.ipv6 or "-", "linklocal": netns.link_local(mac), "mac": mac,
            "profile": p.profile, "agent": p.agent, "settings": settings}


def _router_record(plan: LabPlan, topology: Topology) -> dict:
    if plan.router is None:
        return None
    return {"forward-broadcast": plan.router.forward_broadcast,
            "unreachable": plan.router.unreachable,
            "ports": [{"name": port.name, "ipv4": port.ipv4, "ipv6": port.ipv6,
                       "network": port.network.name if port.network else "",
                       "ipv4net": str(port.network.ipv4) if port.network else "",
                       "ipv6net": str(port.network.ipv6 or "") if port.network else "",
                       "printers": len(topology.printers_in(port.network.name))
                       if port.network else 0}
                      for port in topology.router_ports]}


def _build(prefix: str, plan: LabPlan, quiet: bool):
    topology = Topology(plan)
    hub, client = netns.hub_ns(prefix), netns.client_ns(prefix)
    printer_names = [netns.printer_ns(prefix, p.index) for p in plan.printers]
    router_names = [netns.router_ns(prefix)] if plan.router is not None else []
    names = [hub, client] + router_names + printer_names
    state.write_json(os.path.join(state.lab_dir(prefix), "lab.json"), {
        "prefix": prefix, "namespaces": names,
        "printers": [_printer_record(prefix, plan, topology, p) for p in plan.printers],
        "client": {"eth0": plan.client.link, "ipv4": plan.client.ipv4, "ipv6": plan.client.ipv6,
                   "linklocal": netns.link_local(netns.CLIENT_MAC)},
        "router": _router_record(plan, topology),
        "link": {"delay": plan.faults.delay_ms, "jitter": plan.faults.jitter_ms,
                 "loss-in": plan.faults.loss_in, "loss-out": plan.faults.loss_out}})

    # Agent files first: a profile an agent cannot serve fails before anything is built.
    for p in plan.printers:
        folder = state.printer_dir(prefix, p.index)
        os.makedirs(folder, mode=0o755)
        agents.write_agent_files(p, folder)
        with open(os.path.join(folder, "nft.conf"), "w") as f:
            f.write(firewall.ruleset(p, topology.place(p.index)))
        open(os.path.join(folder, "agent.log"), "a").close()

    _run(["ip", "-batch", "-"], "".join(f"netns add {n}\n" for n in names), "creating namespaces")
    for n in names:
        netns.write_sysctls(n, SYSCTLS_COMMON)
    netns.write_sysctls(hub, SYSCTLS_HUB)
    for n in printer_names:
        netns.write_sysctls(n, SYSCTLS_PRINTER)
    if plan.client.link and plan.client.ipv6 == "no":
        netns.write_sysctls(client, {"net.ipv6.conf.default.disable_ipv6": 1})
    links = linkfaults.delayed_links(prefix, plan)
    linkfaults.start_delay_lines(prefix, links)
    _run(["ip", "-n", hub, "-batch", "-"],
         _hub_batch(prefix, plan, topology, {port for port, *_ in links}), "creating the bridge")
    _set_loss(prefix, plan, topology)

    jobs = [(client, ["ip", "-batch", "-"], _client_batch(plan, topology))]
    if router_names:
        netns.write_sysctls(router_names[0], router.sysctls(topology))
        jobs.append((router_names[0], ["ip", "-batch", "-"], router.batch(topology)))
        rules = router.ruleset(topology)
        if rules:
            jobs.append((router_names[0], ["nft", "-f", "-"], rules))
    for p in plan.printers:
        ns = netns.printer_ns(prefix, p.index)
        jobs.append((ns, ["ip", "-batch", "-"], _printer_batch(p.index, topology)))
        jobs.append((ns, ["nft", "-f", os.path.join(state.printer_dir(prefix, p.index),
                                                    "nft.conf")], None))
    _run_all_in(jobs, "addressing")

    _start_agents(prefix, plan)
    if any(agents.behind_relay(p) or p.tcp9100 for p in plan.printers):
        _start_helper(prefix)


def _set_loss(prefix: str, plan: LabPlan, topology: Topology):
    rules = linkfaults.loss_ruleset(plan, {i: place.port for i, place in topology.places.items()})
    if not rules:
        return
    path = os.path.join(state.lab_dir(prefix), "loss.nft")
    with open(path, "w") as f:
        f.write(rules)
    result = netns.run_in(netns.hub_ns(prefix), ["nft", "-f", path])
    if result.returncode != 0:
        raise LabError(f"setting the loss rules failed: {result.stderr.strip()}")


def _start_agents(prefix: str, plan: LabPlan):
    started = []
    for p in plan.printers:
        folder = state.printer_dir(prefix, p.index)
        argv, env = agents.agent_command(p, folder)
        log = open(os.path.join(folder, "agent.out"), "w")
        proc = netns.spawn_in(netns.printer_ns(prefix, p.index), argv, env=env, cwd=folder,
                              stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                              start_new_session=True)
        log.close()
        state.record_process(folder, "agent", proc.pid)
        started.append((p, proc, folder))
    deadline = time.monotonic() + AGENT_READY_SECONDS
    waiting = list(started)
    while waiting:
        still = []
        for p, proc, folder in waiting:
            if proc.poll() is not None:
                with open(os.path.join(folder, "agent.out"), errors="replace") as f:
                    tail = f.read()[-400:].strip()
                raise LabError(f"printer {p.index}: {p.agent} exited at start: {tail}")
            if not _agent_ready(proc.pid, agents.behind_relay(p)):
                still.append((p, proc, folder))
        waiting = still
        if waiting:
            if time.monotonic() > deadline:
                raise LabError(f"{len(waiting)} agents did not come up within "
                               f"{AGENT_READY_SECONDS} s (printer {waiting[0][0].index} first)")
            time.sleep(0.05)


def _start_helper(prefix: str):
    folder = state.lab_dir(prefix)
    script = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                          "lab-helper")
    log = open(os.path.join(folder, "helper.log"), "a")
    proc = subprocess.Popen([sys.executable, script, prefix], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=log, start_new_session=True,
                            text=True)
    log.close()
    state.record_process(folder, "helper", proc.pid)
    line = proc.stdout.readline().strip()
    proc.stdout.close()
    if line != "ready":
        raise LabError(f"the lab helper did not start (see {folder}/helper.log)")


def down(prefix: str, quiet: bool = False) -> bool:
    """Removes every trace of the lab; True when there was anything to remove."""
    netns.check_prefix(prefix)
    folder = state.lab_dir(prefix)
    present = os.path.exists(folder)
    procs = state.recorded_processes(prefix) if present else []
    state.end_processes(procs)
    names = netns.lab_namespaces_present(prefix)
    for pid, ns in _strangers(names):
        # Not ours to end (the lab did not start it); it is cut off with its namespace.
        _log(quiet, f"lab {prefix}: process {pid} still runs in {ns}")
    if names:
        # Deleting the hub first takes every veth pair with it.
        names.sort(key=lambda n: 0 if n.endswith("-hub") else 1)
        subprocess.run(["ip", "-batch", "-"], input="".join(f"netns del {n}\n" for n in names),
                       capture_output=True, text=True)
        left = netns.lab_namespaces_present(prefix)
        for n in left:  # -batch stops at the first failure
            subprocess.run(["ip", "netns", "del", n], capture_output=True)
    if present:
        shutil.rmtree(folder, ignore_errors=True)
    if present or names:
        _log(quiet, f"lab {prefix}: removed")
    return bool(present or names)


def _strangers(names: list) -> list:
    """(pid, namespace) of processes still inside the given namespaces."""
    inodes = {}
    for n in names:
        try:
            inodes[os.stat(netns.ns_path(n)).st_ino] = n
        except OSError:
            pass
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                ino = os.stat(f"/proc/{entry}/ns/net").st_ino
            except OSError:
                continue
            if ino in inodes:
                found.append((int(entry), inodes[ino]))
    return found


def reap(quiet: bool = False) -> list:
    """Removes the labs whose owner process is gone."""
    removed = []
    for prefix in state.labs():
        try:
            netns.check_prefix(prefix)
        except ValueError:
            continue
        if state.owner_gone(prefix):
            down(prefix, quiet)
            removed.append(prefix)
    return removed


def load(prefix: str) -> dict:
    netns.check_prefix(prefix)
    data = state.read_json(os.path.join(state.lab_dir(prefix), "lab.json"))
    if data is None:
        raise LabError(f"no lab {prefix!r}")
    return data
