"""The printer farm: one namespace that holds many printer addresses, answered by one process.

A lab-file line "farm COUNT PROFILE [key=value ...]" asks for COUNT printers of a profile on
the farm's own subnet (198.18.0.0/22 and 2001:db8:18::/64, wider when COUNT needs it), all in
the namespace PREFIX-farm on the lab's bridge, beside the lab's namespaced printers. The
responder (lab/lab-farm) answers as every one of them: a broadcast or ff02::1 multicast once
from each address, spread over `spread` milliseconds, and reads of each address with that
printer's own objects. Shares of the printers may be slow, silent to reads or lossy; which
ones is decided here, once, from `seed`, so that `lab info` and the responder agree.
"""

import ipaddress
import random
import re
from dataclasses import dataclass, field

from .config import LabError, Printer, apply_setting, read_profile

MAX_FARM_PRINTERS = 4093  # a /20 less network, broadcast and the client's address
BASE4 = ipaddress.IPv4Address("198.18.0.0")
SUBNET6 = "2001:db8:18"
CLIENT_IPV4 = "198.18.0.1"
CLIENT_IPV6 = f"{SUBNET6}::1"
MAC = "02:00:18:ff:00:01"

# Keys of a farm line that are the farm's own; every other key is a profile key.
FARM_KEYS = ("spread", "slow", "slowdelay", "silent", "lossy", "loss", "seed")
# Profile keys the farm cannot honour (it is its own agent, SNMPv1/v2c only).
IGNORED_PROFILE_KEYS = ("agent", "user", "engineID", "mcast_reply")


@dataclass
class FarmPrinter:
    printer: Printer  # objects, communities, delay, tcp9100 (index: the lab-wide index)
    host: int  # host number in the farm's subnet (1 is the client)
    behaviour: str = "normal"  # normal | slow | silent | lossy


@dataclass
class Farm:
    profile: str
    printers: list = field(default_factory=list)
    spread_ms: int = 100
    slow_delay_ms: int = 1000
    loss_percent: int = 50
    seed: int = 1
    prefix_len: int = 22

    def ipv4(self, host: int) -> str:
        return str(BASE4 + host)

    def ipv6(self, host: int) -> str:
        # The last two octets of the IPv4 address as decimal digits: 198.18.1.23 -> ::1:23.
        return str(ipaddress.IPv6Address(f"{SUBNET6}::{host >> 8}:{host & 0xff}"))

    def link_local(self, host: int) -> str:
        return str(ipaddress.IPv6Address(f"fe80::18:{host >> 8}:{host & 0xff}"))

    def broadcast4(self) -> str:
        return str(ipaddress.IPv4Network(f"{BASE4}/{self.prefix_len}").broadcast_address)


def _prefix_len(count: int) -> int:
    for length in (22, 21, 20):
        if count + 3 <= 2 ** (32 - length):
            return length
    raise LabError(f"a farm holds at most {MAX_FARM_PRINTERS} printers")


def _share(text: str, count: int, key: str, where: str) -> int:
    """ "N%" of the farm's printers, or "N" printers."""
    m = re.fullmatch(r"([0-9]{1,5})(%?)", text)
    if not m:
        raise LabError(f"{where}: {key} is a number of printers or a percentage (10%)")
    n = int(m.group(1))
    if m.group(2):
        if n > 100:
            raise LabError(f"{where}: {key} is at most 100%")
        return count * n // 100
    if n > count:
        raise LabError(f"{where}: {key}={n} is more than the farm's {count} printers")
    return n


def _number(text: str, key: str, where: str, top: int) -> int:
    if not re.fullmatch(r"[0-9]{1,6}", text) or int(text) > top:
        raise LabError(f"{where}: {key} is a number from 0 to {top}")
    return int(text)


def parse_farm_line(words: list, where: str, first_index: int) -> Farm:
    """words: the line after "farm" (COUNT PROFILE key=value ...). first_index: the lab-wide
    index of the first farm printer (after the namespaced printers)."""
    if len(words) < 2 or not re.fullmatch(r"[0-9]{1,4}", words[0]) or int(words[0]) < 1:
        raise LabError(f"{where}: expected 'farm COUNT PROFILE [key=value ...]'")
    count, profile = int(words[0]), words[1]
    if count > MAX_FARM_PRINTERS:
        raise LabError(f"{where}: a farm holds at most {MAX_FARM_PRINTERS} printers")
    farm = Farm(profile=profile, prefix_len=_prefix_len(count))
    own, overrides = {}, []
    for word in words[2:]:
        if "=" not in word:
            raise LabError(f"{where}: expected key=value, not {word!r}")
        key, value = word.split("=", 1)
        if key in FARM_KEYS:
            own[key] = value
        elif key in IGNORED_PROFILE_KEYS:
            raise LabError(f"{where}: a farm printer has no {key} (the farm answers SNMPv1 "
                           "and v2c itself)")
        else:
            overrides.append((key, value))
    farm.spread_ms = _number(own.get("spread", "100"), "spread", where, 600000)
    farm.slow_delay_ms = _number(own.get("slowdelay", "1000"), "slowdelay", where, 600000)
    farm.loss_percent = _number(own.get("loss", "50"), "loss", where, 100)
    farm.seed = _number(own.get("seed", "1"), "seed", where, 999999)
    shares = {k: _share(own.get(k, "0"), count, k, where) for k in ("slow", "silent", "lossy")}
    if sum(shares.values()) > count:
        raise LabError(f"{where}: slow, silent and lossy printers are more than the farm holds")

    lines = [(k, v, w) for k, v, w in read_profile(profile) if k not in IGNORED_PROFILE_KEYS]
    hosts = [h for h in range(2, 2 ** (32 - farm.prefix_len) - 1)][:count]
    for n, host in enumerate(hosts):
        printer = Printer(index=first_index + n, profile=profile, agent="farm", users=[])
        fresh = []
        for key, value, pwhere in lines:
            apply_setting(printer, key, value, pwhere, fresh)
        fresh = []
        for key, value in overrides:
            apply_setting(printer, key, value, where, fresh)
        farm.printers.append(FarmPrinter(printer, host))
    # Which printers behave how: a fixed draw from the seed, the shares disjoint.
    order = list(range(count))
    random.Random(farm.seed).shuffle(order)
    at = 0
    for behaviour in ("slow", "silent", "lossy"):
        for n in order[at:at + shares[behaviour]]:
            farm.printers[n].behaviour = behaviour
        at += shares[behaviour]
    return farm


def responder_config(farm: Farm, loss_in: float = 0.0, loss_out: float = 0.0) -> dict:
    """What lab/lab-farm reads: the farm's settings and each printer's addresses and objects.
    loss_in / loss_out: percent of the requests to / answers from each printer lost on the
    way (the lab's loss line)."""
    return {
        "loss_in": loss_in, "loss_out": loss_out,
        "spread_ms": farm.spread_ms, "slow_delay_ms": farm.slow_delay_ms,
        "loss_percent": farm.loss_percent, "seed": farm.seed,
        "broadcast": farm.broadcast4(),
        "tcp9100": any(p.printer.tcp9100 for p in farm.printers),
        "printers": [{
            "index": p.printer.index, "ipv4": farm.ipv4(p.host), "ipv6": farm.ipv6(p.host),
            "linklocal": farm.link_local(p.host), "behaviour": p.behaviour,
            "delay_ms": p.printer.delay_ms, "communities": p.printer.communities,
            "objects": {oid: [v.kind, v.as_bytes().hex() if v.kind in "sx" else v.text]
                        for oid, v in p.printer.objects.items()},
        } for p in farm.printers],
    }


def address_batch(farm: Farm) -> str:
    """`ip -batch` lines for the farm namespace: every printer's addresses, and on-link routes
    to the lab's own subnet (the client asks from 198.51.100.1 too)."""
    lines = ["link set lo up", "link set eth0 addrgenmode none", "link set eth0 up"]
    for p in farm.printers:
        lines.append(f"addr add {farm.ipv4(p.host)}/{farm.prefix_len} brd + dev eth0")
        lines.append(f"addr add {farm.ipv6(p.host)}/64 dev eth0 nodad")
        lines.append(f"addr add {farm.link_local(p.host)}/64 dev eth0 nodad")
    lines.append("route add 198.51.100.0/24 dev eth0")
    lines.append("route add 2001:db8:51::/64 dev eth0")
    return "\n".join(lines) + "\n"
