"""Network namespaces of a lab: names, addresses, and running code or programs inside them.

The lab tool switches its own thread into a namespace (setns) only for short stretches: to write
per-namespace sysctls, to start a child that inherits the namespace, or to open a socket that
stays in it. It always switches back to the namespace it started in.
"""

import contextlib
import ctypes
import ipaddress
import os
import re
import subprocess

CLONE_NEWNET = 0x40000000
NETNS_DIR = "/run/netns"

SUBNET4 = "198.51.100"
SUBNET6 = "2001:db8:51"
CLIENT_IPV4 = f"{SUBNET4}.1"
CLIENT_IPV6 = f"{SUBNET6}::1"
BROADCAST4 = f"{SUBNET4}.255"

_PREFIX = re.compile(r"^[a-z][a-z0-9]{0,9}$")

_libc = ctypes.CDLL(None, use_errno=True)


def check_prefix(prefix: str) -> str:
    if not _PREFIX.match(prefix or ""):
        raise ValueError(f"bad lab prefix {prefix!r}: 1 to 10 lower-case letters and digits, "
                         "starting with a letter")
    return prefix


def hub_ns(prefix: str) -> str:
    return f"{prefix}-hub"


def client_ns(prefix: str) -> str:
    return f"{prefix}-c"


def router_ns(prefix: str) -> str:
    return f"{prefix}-r"


def printer_ns(prefix: str, index: int) -> str:
    return f"{prefix}-p{index}"


def ns_path(name: str) -> str:
    return os.path.join(NETNS_DIR, name)


def lab_namespaces_present(prefix: str) -> list:
    """Namespaces on this machine that carry the lab's names (also those of a half-built lab)."""
    pattern = re.compile(rf"^{re.escape(prefix)}-(hub|c|r|p[0-9]{{1,3}})$")
    try:
        return sorted(n for n in os.listdir(NETNS_DIR) if pattern.match(n))
    except FileNotFoundError:
        return []


def host_octet(index: int) -> int:
    """The i-th printer (1-based) of the client's segment gets .10+i; past 244 printers the
    addresses .2 to .9 follow. Where each printer sits, router or not: topology.Topology."""
    return 10 + index if index <= 244 else index - 243


def printer_ipv4(position: int) -> str:
    """The address of the position-th printer of the client's segment (not its lab index once
    printers sit behind a router: topology.Topology has every printer's place)."""
    return f"{SUBNET4}.{host_octet(position)}"


def printer_ipv6(position: int) -> str:
    # The host number written as decimal digits in the last group: printer 1 -> ::11.
    return f"{SUBNET6}::{host_octet(position)}"


def printer_mac(index: int) -> str:
    return f"02:00:51:00:{index >> 8:02x}:{index & 0xff:02x}"


CLIENT_MAC = "02:00:51:ff:00:01"


def link_local(mac: str) -> str:
    """The EUI-64 link-local address of a MAC, as the kernel would form it."""
    b = [int(x, 16) for x in mac.split(":")]
    b[0] ^= 0x02
    eui = b[:3] + [0xff, 0xfe] + b[3:]
    return str(ipaddress.IPv6Address(bytes([0xfe, 0x80] + [0] * 6 + eui)))


def _setns(fd: int):
    if _libc.setns(fd, CLONE_NEWNET) != 0:
        err = ctypes.get_errno()
        raise OSError(err, f"setns: {os.strerror(err)}")


@contextlib.contextmanager
def inside(name: str):
    """Runs the body with this thread in namespace `name`; returns to the original one after."""
    home = os.open("/proc/thread-self/ns/net", os.O_RDONLY)
    target = os.open(ns_path(name), os.O_RDONLY)
    try:
        _setns(target)
        try:
            yield
        finally:
            _setns(home)
    finally:
        os.close(target)
        os.close(home)


def enter(name: str):
    """Moves this process for good (used before exec)."""
    fd = os.open(ns_path(name), os.O_RDONLY)
    try:
        _setns(fd)
    finally:
        os.close(fd)


def write_sysctls(name: str, values: dict):
    """Writes per-namespace sysctls (keys in dotted form) from inside the namespace."""
    with inside(name):
        for key, value in values.items():
            path = "/proc/sys/" + key.replace(".", "/")
            with open(path, "w") as f:
                f.write(str(value))


def spawn_in(name: str, argv: list, **kwargs) -> subprocess.Popen:
    """Starts argv inside the namespace; the child inherits it at fork."""
    with inside(name):
        return subprocess.Popen(argv, **kwargs)


def run_in(name: str, argv: list, input_text: str = None) -> subprocess.CompletedProcess:
    with inside(name):
        return subprocess.run(argv, input=input_text, capture_output=True, text=True)
