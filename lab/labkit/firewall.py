"""The nftables rules of a printer namespace.

Counters record every SNMP request that reaches the printer, by kind (unicast, broadcast,
multicast), before anything drops it, so a test can show that a request did or did not arrive.
Silence drops requests of a kind. snmpd answers a broadcast or multicast from the request's
destination address, which fails; so for an snmpd that owns port 161 the rules rewrite such a
request's destination to the printer's own address first (and leave it untracked, so no
connection entry remembers the rewrite). The address chosen is the one a host would answer
from: the link-local address for a link-local sender, else the global one.
"""

from .config import Printer
from .agents import behind_relay
from .topology import Place
from . import netns

TABLE = "pslab"


def ruleset(printer: Printer, place: Place) -> str:
    """place: the printer's addresses (its own and its network's broadcast)."""
    ipv4 = place.ipv4
    ipv6 = place.ipv6 or netns.link_local(netns.printer_mac(printer.index))
    ll = netns.link_local(netns.printer_mac(printer.index))
    rules = [
        "udp dport 161 meta pkttype host counter name unicast",
        "udp dport 161 meta pkttype broadcast counter name broadcast",
        "udp dport 161 meta pkttype multicast counter name multicast",
    ]
    if printer.silent == "all":
        rules.append("udp dport 161 drop")
    elif printer.silent == "broadcast":
        rules.append("udp dport 161 meta pkttype { broadcast, multicast } drop")
    elif printer.silent == "unicast":
        rules.append("udp dport 161 meta pkttype host drop")
    if printer.agent == "snmpd" and not behind_relay(printer):
        rules.append(f"ip daddr {{ 255.255.255.255, {place.broadcast4} }} udp dport 161 "
                     f"notrack ip daddr set {ipv4}")
        if printer.mcast_reply == "auto":
            rules.append(f"ip6 daddr ff02::1 ip6 saddr fe80::/10 udp dport 161 "
                         f"notrack ip6 daddr set {ll}")
        own6 = ll if printer.mcast_reply == "linklocal" else ipv6
        rules.append(f"ip6 daddr ff02::1 udp dport 161 notrack ip6 daddr set {own6}")
    body = "\n".join("    " + r for r in rules)
    return f"""table inet {TABLE} {{
  counter unicast {{}}
  counter broadcast {{}}
  counter multicast {{}}
  chain requests {{
    type filter hook prerouting priority raw; policy accept;
{body}
  }}
}}
"""
