"""The lab's router: the namespace PREFIX-r between the client's segment and the printer networks.

It forwards IPv4 and IPv6. With forward-broadcast=yes it also forwards directed broadcasts
(203.0.113.255) into its networks; the kernel does that only with bc_forwarding on `all`, on
the incoming and on the outgoing interface. It knows every printer behind it by a permanent
neighbour entry, and its nftables forward chain (table `inet pslabrouter`) stops a packet to any
other address of a network before the kernel would resolve it: `reject` (an ICMP host
unreachable, IPv6 address unreachable, goes back at once) or `drop` (silently). ICMP rate limits
are off so that a range search gets an answer for every address. (An `unreachable` route would
be simpler, but the kernel answers those through a rate limit of its own, a few a second, that
only the host's namespace can change.) With unreachable=resolve it is a plain router: for an
empty address about 3 s of ARP or neighbour solicitations, then a host unreachable.
"""

from . import netns
from .topology import ROUTER_IPV4, Topology

TABLE = "pslabrouter"
SYSCTLS_ROUTER = {
    "net.ipv4.ip_forward": 1,
    "net.ipv6.conf.all.forwarding": 1,
    "net.ipv4.icmp_ratelimit": 0,
    "net.ipv4.icmp_msgs_per_sec": 1000000,
    "net.ipv4.icmp_msgs_burst": 1000000,
    "net.ipv6.icmp.ratelimit": 0,
}


def sysctls(topology: Topology) -> dict:
    """Per-interface values as well: write them once the interfaces exist."""
    values = dict(SYSCTLS_ROUTER)
    if topology.plan.router.forward_broadcast:
        for name in ["all"] + [p.name for p in topology.router_ports]:
            values[f"net.ipv4.conf.{name}.bc_forwarding"] = 1
    return values


def batch(topology: Topology) -> str:
    """`ip -batch` lines that address the router and set its neighbours."""
    plain = topology.plan.router.unreachable == "resolve"
    lines = ["link set lo up"]
    for port in topology.router_ports:
        lines += [f"link set {port.name} addrgenmode none", f"link set {port.name} up",
                  f"addr add {netns.link_local(port.mac)}/64 dev {port.name} nodad"]
        net = port.network
        prefix4 = 24 if net is None else net.ipv4.prefixlen
        lines.append(f"addr add {port.ipv4}/{prefix4} brd + dev {port.name}")
        if port.ipv6:
            prefix6 = 64 if net is None else net.ipv6.prefixlen
            lines.append(f"addr add {port.ipv6}/{prefix6} dev {port.name} nodad")
        if net is None or plain:
            continue
        for p in topology.printers_in(net.name):
            place = topology.place(p.index)
            mac = netns.printer_mac(p.index)
            lines.append(f"neigh replace {place.ipv4} lladdr {mac} dev {port.name} nud permanent")
            if place.ipv6:
                lines.append(f"neigh replace {place.ipv6} lladdr {mac} dev {port.name} "
                             "nud permanent")
    return "\n".join(lines) + "\n"


def ruleset(topology: Topology) -> str:
    """The forward chain that stops packets to addresses without a printer; "" for resolve."""
    mode = topology.plan.router.unreachable
    if mode == "resolve":
        return ""
    known4, known6, nets4, nets6 = [], [], [], []
    for port in topology.router_ports[1:]:
        net = port.network
        nets4.append(str(net.ipv4))
        known4.append(str(net.ipv4.broadcast_address))  # a forwarded directed broadcast
        if net.ipv6 is not None:
            nets6.append(str(net.ipv6))
        for p in topology.printers_in(net.name):
            place = topology.place(p.index)
            known4.append(place.ipv4)
            if place.ipv6:
                known6.append(place.ipv6)
    stop4 = "reject with icmp type host-unreachable" if mode == "icmp" else "drop"
    stop6 = "reject with icmpv6 type addr-unreachable" if mode == "icmp" else "drop"
    rules = ["ip daddr @known4 accept", f"ip daddr {{ {', '.join(nets4)} }} {stop4}"]
    if nets6:
        if known6:
            rules.append("ip6 daddr @known6 accept")
        rules.append(f"ip6 daddr {{ {', '.join(nets6)} }} {stop6}")
    sets = [f"  set known4 {{ type ipv4_addr; elements = {{ {', '.join(known4)} }} }}"]
    if known6:
        sets.append(f"  set known6 {{ type ipv6_addr; elements = {{ {', '.join(known6)} }} }}")
    body = "\n".join("    " + r for r in rules)
    return (f"table inet {TABLE} {{\n" + "\n".join(sets) + "\n  chain forward {\n"
            "    type filter hook forward priority 0; policy accept;\n" + body + "\n  }\n}\n")


def client_routes(topology: Topology, ipv4: bool, ipv6: bool) -> list:
    """`ip -batch` lines for the client: each network through the router's eth0."""
    lines = []
    # Through the link-local address, which a client with ipv6=linklocal has too.
    gateway6 = netns.link_local(topology.router_ports[0].mac)
    for port in topology.router_ports[1:]:
        if ipv4:
            lines.append(f"route add {port.network.ipv4} via {ROUTER_IPV4} dev eth0")
        if ipv6 and port.network.ipv6 is not None:
            lines.append(f"route add {port.network.ipv6} via {gateway6} dev eth0")
    return lines
