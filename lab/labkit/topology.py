"""Where each node of a lab sits: its segment, bridge port, addresses and routes.

The client's segment (bridge br0 in the hub) holds the client, the printers without a network
and, in a lab with a router, the router's eth0. Each network line adds a segment behind the
router: bridge brN in the hub, the router's ethN (N = 1, 2, 3 in the order of the lines). The
router holds the first host address of each network (203.0.113.1, 2001:db8:113::1) and a host
route plus a permanent neighbour entry for every printer there, so it never resolves an address
itself; what the rest of a network gets is the router's `unreachable` setting.

A printer's IPv6 host part is its IPv4 host octets written as decimal digits, one group per
octet not wholly inside the IPv4 prefix: 203.0.113.11 in a /24 is ::11, 203.0.113.11 in a /22
is ::113:11, 10.77.3.5 in a /16 is ::3:5 (the client's segment keeps its rule: ::11).
"""

import ipaddress
from dataclasses import dataclass

from . import netns
from .config import LabError, LabPlan, Network

ROUTER_IPV4 = f"{netns.SUBNET4}.2"
ROUTER_IPV6 = f"{netns.SUBNET6}::2"


def router_mac(port: int) -> str:
    return f"02:00:51:fe:00:{port:02x}"


@dataclass
class Place:
    """One printer's place: its bridge and port in the hub and its addresses."""

    bridge: str  # "br0" (the client's segment), "br1".."br3" (behind the router)
    port: str  # the hub's end of its link: "pI"
    ipv4: str
    prefix4: int
    broadcast4: str
    ipv6: str
    prefix6: int  # 0: no IPv6 address beyond the link-local one
    gateway4: str = ""  # the router's address in the printer's network
    gateway6: str = ""
    network: str = ""


@dataclass
class RouterPort:
    """One interface of the router: eth0 on the client's segment, eth1.. in the networks."""

    number: int
    bridge: str
    network: Network = None  # None for eth0

    @property
    def name(self) -> str:
        return f"eth{self.number}"

    @property
    def hub_port(self) -> str:
        return f"r{self.number}"

    @property
    def ipv4(self) -> str:
        return ROUTER_IPV4 if self.network is None else str(self.network.ipv4[1])

    @property
    def ipv6(self) -> str:
        if self.network is None:
            return ROUTER_IPV6
        return "" if self.network.ipv6 is None else str(self.network.ipv6[1])

    @property
    def mac(self) -> str:
        return router_mac(self.number)


def _segment_octet(position: int, with_router: bool) -> int:
    """The client's segment: .11-.254 in order, then .2-.9 (.3-.9 beside a router on .2)."""
    if position <= 244:
        return netns.host_octet(position)
    return position - (242 if with_router else 243)


def _ipv6_host(net4: ipaddress.IPv4Network, address: ipaddress.IPv4Address) -> int:
    octets = address.packed[net4.prefixlen // 8:]
    value = 0
    for octet in octets:
        value = (value << 16) | int(str(octet), 16)
    return value


def _network_addresses(net: Network, count: int) -> list:
    first = net.first or net.ipv4[11 if net.ipv4.num_addresses > 16 else 2]
    out = []
    for k in range(count):
        address = first + k * net.step
        if address not in net.ipv4 or address in (net.ipv4.network_address,
                                                   net.ipv4.broadcast_address, net.ipv4[1]):
            raise LabError(f"network {net.name}: {count} printers from {first} by {net.step} do "
                           f"not fit into {net.ipv4} (the router has {net.ipv4[1]})")
        out.append(address)
    return out


class Topology:
    """The places of all printers and the router's ports, computed once from the plan."""

    def __init__(self, plan: LabPlan):
        self.plan = plan
        self.networks = {n.name: n for n in plan.networks}
        self.router_ports = []
        if plan.router is not None:
            self.router_ports.append(RouterPort(0, "br0"))
            for number, net in enumerate(plan.networks, 1):
                self.router_ports.append(RouterPort(number, f"br{number}", net))
        self.places = {}
        self._place_segment_printers()
        for port in self.router_ports[1:]:
            self._place_network_printers(port)

    @property
    def bridges(self) -> list:
        return ["br0"] + [p.bridge for p in self.router_ports[1:]]

    def place(self, index: int) -> Place:
        return self.places[index]

    def printers_in(self, network_name: str) -> list:
        return [p for p in self.plan.printers if p.network == network_name]

    def _place_segment_printers(self):
        on_segment = self.printers_in("")
        if len(on_segment) > 251 and self.plan.router is not None:
            raise LabError("at most 251 printers on the client's segment beside a router")
        for position, p in enumerate(on_segment, 1):
            octet = _segment_octet(position, self.plan.router is not None)
            self.places[p.index] = Place(
                "br0", f"p{p.index}", f"{netns.SUBNET4}.{octet}", 24, netns.BROADCAST4,
                f"{netns.SUBNET6}::{octet}", 64)  # the IPv6 host part: the octet's digits

    def _place_network_printers(self, port: RouterPort):
        net = port.network
        members = self.printers_in(net.name)
        for p, address in zip(members, _network_addresses(net, len(members))):
            ipv6, prefix6 = "", 0
            if net.ipv6 is not None:
                host = _ipv6_host(net.ipv4, address)
                ipv6 = str(net.ipv6.network_address + host)
                prefix6 = net.ipv6.prefixlen
            self.places[p.index] = Place(
                port.bridge, f"p{p.index}", str(address), net.ipv4.prefixlen,
                str(net.ipv4.broadcast_address), ipv6, prefix6, port.ipv4, port.ipv6, net.name)
