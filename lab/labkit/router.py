"""The lab's router: the namespace PREFIX-r between the client's segment and the printer networks.

It forwards IPv4 and IPv6. With forward-broadcast=yes it also forwards directed broadcasts
(203.0.113.255) into its networks; the kernel does that only with bc_forwarding on `all`, on
the incoming and on the outgoing interface. It knows every printer behind it by a host route
and a permanent neighbour entry, and holds its own network addresses without their prefix
routes, so an address without a printer never makes it resolve anything: the network's route
is `unreachable` (an ICMP unreachable goes back at once; ICMP rate limits are off so that a
range search gets one for every address) or `blackhole` (dropped silently). With
unreachable=resolve it is a plain router: prefix routes, and for an empty address about 3 s of
ARP or neighbour solicitations before a host unreachable.

For IPv4 the ICMP of an `unreachable` route is rate-limited per source host by the kernel's
global net.ipv4.route.error_cost (not a namespace's sysctl): about six a second, so a range
search would hear almost none. The IPv4 networks are routed to their interface instead and an
nftables rule in the forward hook, before any neighbour lookup, rejects every address without
a printer with an ICMP host unreachable (limited only by the ICMP sysctls set here).
"""

from . import netns
from .topology import ROUTER_IPV4, Topology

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
    """`ip -batch` lines that address the router and set its routes and neighbours."""
    plain = topology.plan.router.unreachable == "resolve"
    lines = ["link set lo up"]
    for port in topology.router_ports:
        keep_prefix = plain or port.network is None
        suffix = "" if keep_prefix else " noprefixroute"
        lines += [f"link set {port.name} addrgenmode none", f"link set {port.name} up",
                  f"addr add {netns.link_local(port.mac)}/64 dev {port.name} nodad"]
        net = port.network
        prefix4 = 24 if net is None else net.ipv4.prefixlen
        lines.append(f"addr add {port.ipv4}/{prefix4} brd + dev {port.name}{suffix}")
        if port.ipv6:
            prefix6 = 64 if net is None else net.ipv6.prefixlen
            lines.append(f"addr add {port.ipv6}/{prefix6} dev {port.name} nodad{suffix}")
        if net is None or plain:
            continue
        for p in topology.printers_in(net.name):
            place = topology.place(p.index)
            mac = netns.printer_mac(p.index)
            lines += [f"route add {place.ipv4}/32 dev {port.name}",
                      f"neigh replace {place.ipv4} lladdr {mac} dev {port.name} nud permanent"]
            if place.ipv6:
                lines += [f"route add {place.ipv6}/128 dev {port.name}",
                          f"neigh replace {place.ipv6} lladdr {mac} dev {port.name} "
                          "nud permanent"]
        kind = "blackhole" if topology.plan.router.unreachable == "blackhole" else "unreachable"
        if kind == "unreachable":
            lines.append(f"route add {net.ipv4} dev {port.name}")  # icmp_ruleset rejects
        else:
            lines.append(f"route add {kind} {net.ipv4}")
        if net.ipv6 is not None:
            lines.append(f"route add {kind} {net.ipv6}")
    return "\n".join(lines) + "\n"


def icmp_ruleset(topology: Topology) -> str:
    """The router's nftables rules for unreachable=icmp ("" otherwise): each IPv4 network's
    addresses without a printer are rejected with an ICMP host unreachable."""
    if topology.plan.router.unreachable != "icmp":
        return ""
    rules = []
    for port in topology.router_ports:
        net = port.network
        if net is None:
            continue
        printers = [str(topology.place(p.index).ipv4) for p in topology.printers_in(net.name)]
        # The network's directed broadcast: forwarded or not as forward-broadcast says.
        printers.append(str(net.ipv4.broadcast_address))
        rules.append(f"    ip daddr {{ {', '.join(printers)} }} accept")
        rules.append(f"    ip daddr {net.ipv4} reject with icmp type host-unreachable")
    if not rules:
        return ""
    return ("table ip lab_router {\n  chain forward {\n"
            "    type filter hook forward priority 0; policy accept;\n"
            + "\n".join(rules) + "\n  }\n}\n")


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
