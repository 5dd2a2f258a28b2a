"""Lab files and printer profiles: parsing, validation and the resolved settings of each printer.

A lab file lists printers a line at a time, "COUNT PROFILE [key=value ...]", plus an optional
"client ..." line for the client's addressing, "router ..." and "network ..." lines for printer
networks behind a router, and "loss ..." / "link ..." lines for a lossy or slow lab network.
A profile (lab/profiles/NAME.profile) holds "key = value" lines; keys given on a lab-file line
override the profile's for those printers.
Everything here is outside input to the lab: names, OIDs and numbers are checked against strict
patterns before they reach an agent's configuration file or a path.
"""

import ipaddress
import os
import re
import shlex
from dataclasses import dataclass, field
from typing import Optional

MAX_PRINTERS = 252  # .11-.254, then .2-.9 of the /24

PROFILE_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "profiles")

_OID = re.compile(r"^\.?[0-9]+(\.[0-9]+)+$")
_NAME = re.compile(r"^[A-Za-z0-9][A-Za-z0-9_.-]{0,63}$")
_USER = re.compile(r"^[A-Za-z0-9_.-]{1,32}$")

# Well-known objects a profile names by key.
NAMED_OIDS = {
    "sysDescr": "1.3.6.1.2.1.1.1.0",
    "sysObjectID": "1.3.6.1.2.1.1.2.0",
    "sysContact": "1.3.6.1.2.1.1.4.0",
    "sysName": "1.3.6.1.2.1.1.5.0",
    "sysLocation": "1.3.6.1.2.1.1.6.0",
    "printerName": "1.3.6.1.2.1.43.5.1.1.16.1",
    "hrDeviceDescr": "1.3.6.1.2.1.25.3.2.1.3.1",
    # The family's own objects under its enterprise: the controller's name (with ".1"), the
    # name without it (PC-based controllers), location, controller model and port.
    "ctlName": "1.3.6.1.4.1.271828.2.3.50.1.2.3.1.2.1.1",
    "ctlNameN": "1.3.6.1.4.1.271828.2.3.50.1.2.3.1.2.1",
    "ctlModel": "1.3.6.1.4.1.271828.2.3.50.1.2.3.1.3.1",
    "ctlLocation": "1.3.6.1.4.1.271828.2.3.50.1.2.4.1.4.1.1",
    "ctlPort": "1.3.6.1.4.1.271828.2.3.50.1.6.1.2.1.1.7.1.1",
}

VALUE_TYPES = {
    "s": "string",      # text
    "x": "hex",         # raw bytes as hex digits
    "i": "integer",
    "u": "gauge",       # Gauge32 / Unsigned32
    "c": "counter",     # Counter32
    "t": "timeticks",
    "o": "oid",
    "a": "ipaddress",
    "n": "null",
}

AGENTS = ("snmpd", "snmpsim")
UNREACHABLE = ("icmp", "blackhole", "resolve")
MAX_NETWORKS = 3
_NET_NAME = re.compile(r"^[a-z][a-z0-9]{0,7}$")
# The client's segment; networks behind the router must not overlap it.
CLIENT_SUBNET4 = "198.51.100.0/24"
CLIENT_SUBNET6 = "2001:db8:51::/64"
SILENCE = ("none", "all", "broadcast", "unicast")
AUTH_PROTOCOLS = ("none", "MD5", "SHA")
PRIV_PROTOCOLS = ("none", "DES", "AES")


class LabError(Exception):
    """A fault in the caller's input or in building the lab; its text is shown as it stands."""


@dataclass
class Value:
    """One object's value: a type letter from VALUE_TYPES and the value text (hex for "x")."""

    kind: str
    text: str

    def as_bytes(self) -> bytes:
        if self.kind == "x":
            return bytes.fromhex(self.text)
        return self.text.encode("utf-8")


@dataclass
class V3User:
    name: str
    auth: str = "none"  # none | MD5 | SHA
    auth_password: str = ""
    priv: str = "none"  # none | DES | AES
    priv_password: str = ""

    @property
    def level(self) -> str:
        if self.auth == "none":
            return "noauth"
        return "auth" if self.priv == "none" else "priv"


@dataclass
class Printer:
    """The resolved settings of one printer (profile plus lab-file overrides)."""

    index: int
    profile: str
    agent: str = "snmpd"
    communities: list = field(default_factory=lambda: ["public"])
    users: list = field(default_factory=list)
    delay_ms: int = 0
    silent: str = "none"
    tcp9100: bool = False
    engine_id: str = ""  # hex; empty: derived from the index
    mcast_reply: str = "auto"  # which own address answers a multicast: auto|global|linklocal
    objects: dict = field(default_factory=dict)  # OID -> Value
    network: str = ""  # name of a network behind the router; "" is the client's segment
    # Link faults of this printer's own link; None: the lab's (loss line, command line).
    loss_in: Optional[float] = None  # percent of the frames to the printer dropped
    loss_out: Optional[float] = None  # percent of the frames from the printer dropped
    link_delay_ms: int = 0  # added to each frame in each direction
    link_jitter_ms: int = 0  # the delay varies by up to this much either way

    def settings(self) -> dict:
        """Flat key/value view, as `lab info` prints it."""
        out = {
            "index": str(self.index),
            "profile": self.profile,
            "agent": self.agent,
            "community": ",".join(self.communities),
            "delay": str(self.delay_ms),
            "silent": self.silent,
            "tcp9100": "yes" if self.tcp9100 else "no",
            "engineID": self.engine_id,
            "mcast_reply": self.mcast_reply,
            "network": self.network,
            "link-delay": str(self.link_delay_ms),
            "link-jitter": str(self.link_jitter_ms),
        }
        names = {oid: key for key, oid in NAMED_OIDS.items()}
        for oid, value in sorted(self.objects.items(), key=lambda kv: oid_key(kv[0])):
            plain = value.kind == "s" or (value.kind == "o" and oid in names)
            out[names.get(oid, oid)] = value.text if plain else f"{value.kind}:{value.text}"
        for n, user in enumerate(self.users, 1):
            out[f"user{n}"] = " ".join(
                [user.name, user.auth, user.auth_password or "-", user.priv, user.priv_password or "-"])
        return out


@dataclass
class Client:
    """The client namespace's addressing."""

    link: bool = True  # has eth0 at all; without it only loopback is left
    ipv4: bool = True
    ipv6: str = "global"  # global | linklocal | no


@dataclass
class Router:
    """The router between the client's segment and the printer networks."""

    forward_broadcast: bool = False  # forwards directed broadcasts into its networks
    # What an address of a network without a printer gets: "icmp" (an ICMP unreachable at
    # once), "blackhole" (dropped silently), "resolve" (ARP / neighbour discovery first, as a
    # plain router does: about 3 s, then host unreachable).
    unreachable: str = "icmp"


@dataclass
class Network:
    """A printer network behind the router; printers get FIRST, FIRST+STEP, ... in order."""

    name: str
    ipv4: ipaddress.IPv4Network
    ipv6: Optional[ipaddress.IPv6Network] = None
    first: Optional[ipaddress.IPv4Address] = None  # None: the network's host number 11
    step: int = 1


@dataclass
class LinkFaults:
    """Lab-wide loss (every printer's link) and delay (the client's link)."""

    loss_in: float = 0.0  # percent of the frames to each printer dropped
    loss_out: float = 0.0  # percent of the frames from each printer dropped
    delay_ms: int = 0  # added to each frame on the client's link, each direction
    jitter_ms: int = 0


@dataclass
class LabPlan:
    """What a lab file asks for: the client namespace and the printers to build."""

    client: Client
    printers: list
    router: Optional[Router] = None  # set by a router or network line
    networks: list = field(default_factory=list)  # Network, at most MAX_NETWORKS
    faults: LinkFaults = field(default_factory=LinkFaults)

    def loss_of(self, printer: Printer) -> tuple:
        """(in, out) percent for the printer: its own keys, else the lab's."""
        return (self.faults.loss_in if printer.loss_in is None else printer.loss_in,
                self.faults.loss_out if printer.loss_out is None else printer.loss_out)


def oid_key(oid: str):
    return tuple(int(p) for p in oid.strip(".").split("."))


def _check_oid(text: str, where: str) -> str:
    if not _OID.match(text):
        raise LabError(f"{where}: not a numeric OID: {text!r}")
    return text.lstrip(".")


def parse_value(text: str, where: str) -> Value:
    """Parses "type:value" ("s:Some text", "x:00ff", "i:5", "s*300:A" repeats A 300 times)."""
    m = re.match(r"^([a-z])(?:\*([0-9]{1,6}))?:(.*)$", text, re.S)
    if not m or m.group(1) not in VALUE_TYPES:
        raise LabError(f"{where}: value must be TYPE:VALUE with TYPE one of "
                       f"{''.join(VALUE_TYPES)}: {text!r}")
    kind, repeat, body = m.group(1), m.group(2), m.group(3)
    if repeat:
        if kind not in "sx":
            raise LabError(f"{where}: repetition only for s and x values")
        body = body * int(repeat)
    if kind == "x":
        body = body.replace(" ", "")
        if not re.fullmatch(r"([0-9A-Fa-f]{2})*", body):
            raise LabError(f"{where}: bad hex value")
    elif kind in "iuct":
        if not re.fullmatch(r"-?[0-9]{1,10}" if kind == "i" else r"[0-9]{1,10}", body):
            raise LabError(f"{where}: bad number {body!r}")
    elif kind == "o":
        body = _check_oid(body, where)
    elif kind == "a":
        if not re.fullmatch(r"([0-9]{1,3}\.){3}[0-9]{1,3}", body):
            raise LabError(f"{where}: bad IPv4 address {body!r}")
    elif kind == "n":
        body = ""
    elif "\n" in body or "\r" in body:
        raise LabError(f"{where}: line breaks are not allowed in a value")
    return Value(kind, body)


def _parse_user(text: str, where: str) -> V3User:
    """ "NAME [MD5|SHA AUTHPASS [DES|AES PRIVPASS]]" or "NAME none". """
    parts = text.split()
    if not parts or not _USER.match(parts[0]):
        raise LabError(f"{where}: user needs a name of letters, digits, '_', '.', '-'")
    user = V3User(parts[0])
    rest = parts[1:]
    if rest and rest[0] == "none":
        rest = rest[1:]
    elif rest:
        if rest[0] not in AUTH_PROTOCOLS[1:] or len(rest) < 2:
            raise LabError(f"{where}: user auth must be MD5 or SHA followed by a password")
        user.auth, user.auth_password, rest = rest[0], rest[1], rest[2:]
        if rest and rest[0] != "none":
            if rest[0] not in PRIV_PROTOCOLS[1:] or len(rest) < 2:
                raise LabError(f"{where}: user privacy must be DES, AES or none")
            user.priv, user.priv_password, rest = rest[0], rest[1], rest[2:]
        elif rest:
            rest = rest[1:]
    if rest:
        raise LabError(f"{where}: unexpected words after the user: {' '.join(rest)}")
    for pw in (user.auth_password, user.priv_password):
        if pw and len(pw) < 8:
            raise LabError(f"{where}: SNMPv3 passwords need at least 8 characters")
        if any(c in pw for c in "\"'\\") or any(ord(c) < 33 for c in pw):
            raise LabError(f"{where}: passwords may not hold quotes, backslashes or blanks")
    return user


def apply_setting(printer: Printer, key: str, value: str, where: str, fresh_users: list):
    """Applies one key=value to the printer. fresh_users tracks whether this source replaced the
    user list yet (a lab-file "user=" replaces the profile's users rather than adding to them)."""
    value = value.replace("{i}", str(printer.index))
    if key == "agent":
        if value not in AGENTS:
            raise LabError(f"{where}: agent must be one of {', '.join(AGENTS)}")
        printer.agent = value
    elif key == "community":
        names = [c for c in value.split(",") if c]
        if not names or not all(re.fullmatch(r"[A-Za-z0-9_.-]{1,32}", c) for c in names):
            raise LabError(f"{where}: community must be letters, digits, '_', '.', '-'")
        printer.communities = names
    elif key == "user":
        if not fresh_users:
            printer.users = []
            fresh_users.append(True)
        printer.users.append(_parse_user(value, where))
    elif key == "delay":
        if not re.fullmatch(r"[0-9]{1,6}", value):
            raise LabError(f"{where}: delay is a number of milliseconds")
        printer.delay_ms = int(value)
    elif key == "silent":
        if value not in SILENCE:
            raise LabError(f"{where}: silent must be one of {', '.join(SILENCE)}")
        printer.silent = value
    elif key == "tcp9100":
        if value not in ("yes", "no"):
            raise LabError(f"{where}: tcp9100 is yes or no")
        printer.tcp9100 = value == "yes"
    elif key == "engineID":
        if not re.fullmatch(r"(0x)?([0-9A-Fa-f]{2}){5,32}", value):
            raise LabError(f"{where}: engineID is 5 to 32 bytes in hex")
        printer.engine_id = value[2:] if value.startswith("0x") else value
    elif key == "mcast_reply":
        if value not in ("auto", "global", "linklocal"):
            raise LabError(f"{where}: mcast_reply is auto, global or linklocal")
        printer.mcast_reply = value
    elif key == "net":
        if not _NET_NAME.match(value):
            raise LabError(f"{where}: net names a network line")
        printer.network = value
    elif key in ("loss-in", "loss-out"):
        setattr(printer, key.replace("-", "_"), parse_percent(value, f"{where}: {key}"))
    elif key in ("link-delay", "link-jitter"):
        setattr(printer, key.replace("-", "_") + "_ms",
                parse_milliseconds(value, f"{where}: {key}"))
    elif key in NAMED_OIDS:
        oid = NAMED_OIDS[key]
        kind = "o" if key == "sysObjectID" else "s"
        if re.match(r"^[a-z](\*[0-9]+)?:", value):
            printer.objects[oid] = parse_value(value, where)
        else:
            printer.objects[oid] = parse_value(f"{kind}:{value}", where)
    elif key[:1].isdigit() or key.startswith("."):
        oid = _check_oid(key, where)
        if value == "absent":
            printer.objects.pop(oid, None)
        else:
            printer.objects[oid] = parse_value(value, where)
    else:
        raise LabError(f"{where}: unknown key {key!r}")


def parse_percent(text: str, where: str) -> float:
    if not re.fullmatch(r"[0-9]{1,3}(\.[0-9]{1,2})?", text) or float(text) > 100:
        raise LabError(f"{where} is a percentage from 0 to 100 (two decimals at most)")
    return float(text)


def parse_milliseconds(text: str, where: str) -> int:
    m = re.fullmatch(r"([0-9]{1,5})(ms)?", text)
    if not m:
        raise LabError(f"{where} is a number of milliseconds")
    return int(m.group(1))


def read_profile(name: str) -> list:
    """Returns the (key, value, where) lines of a profile."""
    if not _NAME.match(name):
        raise LabError(f"bad profile name {name!r}")
    path = os.path.join(PROFILE_DIR, name + ".profile")
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        raise LabError(f"no profile {name!r} (looked for {path})") from None
    out = []
    for n, line in enumerate(lines, 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if "=" not in line:
            raise LabError(f"{path}:{n}: expected key = value")
        key, value = line.split("=", 1)
        out.append((key.strip(), value.strip(), f"{path}:{n}"))
    return out


def _client_line(words: list, where: str) -> Client:
    client = Client()
    for word in words:
        key, _, value = word.partition("=")
        if key == "eth0" and value in ("yes", "no"):
            client.link = value == "yes"
        elif key == "ipv4" and value in ("yes", "no"):
            client.ipv4 = value == "yes"
        elif key == "ipv6" and value in ("global", "linklocal", "no"):
            client.ipv6 = value
        else:
            raise LabError(f"{where}: client takes eth0=yes|no ipv4=yes|no "
                           f"ipv6=global|linklocal|no, not {word!r}")
    return client


def _words_to_keys(words: list, allowed: tuple, where: str, usage: str) -> dict:
    out = {}
    for word in words:
        key, eq, value = word.partition("=")
        if not eq or key not in allowed or key in out:
            raise LabError(f"{where}: {usage}, not {word!r}")
        out[key] = value
    return out


def _router_line(words: list, where: str) -> Router:
    usage = "router takes forward-broadcast=yes|no unreachable=icmp|blackhole|resolve"
    keys = _words_to_keys(words, ("forward-broadcast", "unreachable"), where, usage)
    router = Router()
    if keys.get("forward-broadcast", "no") not in ("yes", "no"):
        raise LabError(f"{where}: {usage}")
    router.forward_broadcast = keys.get("forward-broadcast") == "yes"
    router.unreachable = keys.get("unreachable", router.unreachable)
    if router.unreachable not in UNREACHABLE:
        raise LabError(f"{where}: {usage}")
    return router


def _network_line(words: list, where: str) -> Network:
    usage = "expected 'network NAME ipv4=CIDR [ipv6=CIDR] [first=ADDRESS] [step=N]'"
    if not words or not _NET_NAME.match(words[0]):
        raise LabError(f"{where}: {usage}; NAME: a letter, then up to 7 letters or digits")
    keys = _words_to_keys(words[1:], ("ipv4", "ipv6", "first", "step"), where, usage)
    try:
        net4 = ipaddress.IPv4Network(keys["ipv4"])
        net6 = ipaddress.IPv6Network(keys["ipv6"]) if "ipv6" in keys else None
        first = ipaddress.IPv4Address(keys["first"]) if "first" in keys else None
    except KeyError:
        raise LabError(f"{where}: {usage}") from None
    except ValueError as e:
        raise LabError(f"{where}: {e}") from None
    # The networks exist only inside the lab; any unicast space will do (203.0.112.0/22 holds
    # the documentation /24 203.0.113.0/24).
    special = ("is_multicast", "is_loopback", "is_link_local", "is_unspecified", "is_reserved")
    if not 8 <= net4.prefixlen <= 29 or any(getattr(net4, a) for a in special):
        raise LabError(f"{where}: ipv4 must be a unicast network of /8 to /29")
    if net6 is not None and (net6.prefixlen > 64 or any(getattr(net6, a) for a in special)):
        raise LabError(f"{where}: ipv6 must be a unicast prefix of /64 or shorter")
    if first is not None and first not in net4:
        raise LabError(f"{where}: first {first} is not in {net4}")
    step = keys.get("step", "1")
    if not re.fullmatch(r"[1-9][0-9]{0,5}", step):
        raise LabError(f"{where}: step is a positive number")
    return Network(words[0], net4, net6, first, int(step))


def _loss_line(words: list, where: str, faults: LinkFaults):
    keys = _words_to_keys(words, ("in", "out"), where, "loss takes in=PERCENT out=PERCENT")
    for key, value in keys.items():
        setattr(faults, f"loss_{key}", parse_percent(value, f"{where}: loss {key}"))


def _link_line(words: list, where: str, faults: LinkFaults):
    keys = _words_to_keys(words, ("delay", "jitter"), where, "link takes delay=MS jitter=MS")
    for key, value in keys.items():
        setattr(faults, f"{key}_ms", parse_milliseconds(value, f"{where}: link {key}"))


def _check_networks(plan: LabPlan, origin: str):
    if len(plan.networks) > MAX_NETWORKS:
        raise LabError(f"{origin}: at most {MAX_NETWORKS} networks behind the router")
    names = set()
    taken = [ipaddress.IPv4Network(CLIENT_SUBNET4)]
    for net in plan.networks:
        if net.name in names:
            raise LabError(f"{origin}: network {net.name} is listed twice")
        names.add(net.name)
        for other in taken:
            if net.ipv4.overlaps(other):
                raise LabError(f"{origin}: network {net.name} ({net.ipv4}) overlaps {other}")
        taken.append(net.ipv4)
    nets6 = [n.ipv6 for n in plan.networks if n.ipv6 is not None]
    nets6.append(ipaddress.IPv6Network(CLIENT_SUBNET6))
    for i, a in enumerate(nets6):
        if any(a.overlaps(b) for b in nets6[i + 1:]):
            raise LabError(f"{origin}: IPv6 prefix {a} overlaps another")
    for p in plan.printers:
        if p.network and p.network not in names:
            raise LabError(f"{origin}: printer {p.index}: no network {p.network!r}")


def parse_lab_text(text: str, origin: str = "lab file") -> LabPlan:
    client = Client()
    printers = []
    profiles = {}
    router = None
    networks = []
    faults = LinkFaults()
    for n, raw in enumerate(text.splitlines(), 1):
        where = f"{origin}:{n}"
        line = raw.split("#", 1)[0].strip() if not raw.lstrip().startswith("#") else ""
        if not line:
            continue
        try:
            words = shlex.split(line)
        except ValueError as e:
            raise LabError(f"{where}: {e}") from None
        if words[0] == "client":
            client = _client_line(words[1:], where)
            continue
        if words[0] == "router":
            router = _router_line(words[1:], where)
            continue
        if words[0] == "network":
            networks.append(_network_line(words[1:], where))
            continue
        if words[0] == "loss":
            _loss_line(words[1:], where, faults)
            continue
        if words[0] == "link":
            _link_line(words[1:], where, faults)
            continue
        if not re.fullmatch(r"[0-9]{1,3}", words[0]) or len(words) < 2:
            raise LabError(f"{where}: expected 'COUNT PROFILE [key=value ...]', 'client ...', "
                           "'router ...', 'network ...', 'loss ...' or 'link ...'")
        count, profile = int(words[0]), words[1]
        overrides = []
        for word in words[2:]:
            if "=" not in word:
                raise LabError(f"{where}: expected key=value, not {word!r}")
            key, value = word.split("=", 1)
            overrides.append((key, value))
        if profile not in profiles:
            profiles[profile] = read_profile(profile)
        for _ in range(count):
            printer = Printer(index=len(printers) + 1, profile=profile)
            fresh = []
            for key, value, pwhere in profiles[profile]:
                apply_setting(printer, key, value, pwhere, fresh)
            fresh = []
            for key, value in overrides:
                apply_setting(printer, key, value, where, fresh)
            printers.append(printer)
            if len(printers) > MAX_PRINTERS:
                raise LabError(f"{origin}: at most {MAX_PRINTERS} printers")
    if not client.link and (client.ipv4 or client.ipv6 != "no"):
        client.ipv4, client.ipv6 = False, "no"
    if networks and router is None:
        router = Router()
    plan = LabPlan(client, printers, router, networks, faults)
    _check_networks(plan, origin)
    return plan


def parse_lab_file(path: str) -> LabPlan:
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise LabError(f"cannot read lab file {path}: {e.strerror}") from None
    return parse_lab_text(text, path)
