#!/usr/bin/env python3
"""A hostile SNMP version 1 agent for the installer flood test, run in a printer namespace
(lab pexec). It listens on UDP --port (the test moves the printer's port 161 there with an
nftables rule) and answers every broadcast request --broadcast-answers times and every unicast
request --read-answers times (0: not at all), as a Cedar printer. Writes --ready once it
listens."""

import argparse
import socket
import struct

IP_PKTINFO = 8
CEDAR = "1.3.6.1.4.1.271828.2.3.17.1"
VALUES = {  # OID -> (tag, value); GETNEXT of the device description column gives its row 1
    "1.3.6.1.2.1.1.1.0": (0x04, b"Flood printer"),
    "1.3.6.1.2.1.1.2.0": (0x06, CEDAR),
    "1.3.6.1.4.1.271828.2.3.50.1.2.3.1.2.1.1": (0x04, b"Flood name"),
    "1.3.6.1.4.1.271828.2.3.50.1.2.4.1.4.1.1": (0x04, b"Flood location"),
}
NEXT = {"1.3.6.1.2.1.25.3.2.1.3": ("1.3.6.1.2.1.25.3.2.1.3.1", (0x04, b"Flood model"))}


def tlv(tag, body):
    n = len(body)
    if n < 0x80:
        head = bytes([n])
    else:
        raw = n.to_bytes((n.bit_length() + 7) // 8, "big")
        head = bytes([0x80 | len(raw)]) + raw
    return bytes([tag]) + head + body


def integer(value):
    return tlv(0x02, value.to_bytes(max(1, (value.bit_length() + 8) // 8), "big", signed=True))


def oid(text):
    ids = [int(x) for x in text.split(".")]
    body = bytes([ids[0] * 40 + ids[1]])
    for v in ids[2:]:
        part = [v & 0x7F]
        v >>= 7
        while v:
            part.insert(0, 0x80 | (v & 0x7F))
            v >>= 7
        body += bytes(part)
    return tlv(0x06, body)


def read_tlv(data, at):
    tag, n = data[at], data[at + 1]
    at += 2
    if n & 0x80:
        k = n & 0x7F
        n = int.from_bytes(data[at:at + k], "big")
        at += k
    return tag, data[at:at + n], at + n


def oid_text(body):
    ids = [body[0] // 40, body[0] % 40]
    v = 0
    for b in body[1:]:
        v = (v << 7) | (b & 0x7F)
        if not b & 0x80:
            ids.append(v)
            v = 0
    return ".".join(map(str, ids))


def answer(request):
    """The response datagram to a version 1 GET or GETNEXT, or None."""
    _, message, _ = read_tlv(request, 0)
    _, version, at = read_tlv(message, 0)
    _, community, at = read_tlv(message, at)
    pdu_tag, pdu, _ = read_tlv(message, at)
    if pdu_tag not in (0xA0, 0xA1):
        return None
    _, request_id, at = read_tlv(pdu, 0)
    _, _, at = read_tlv(pdu, at)
    _, _, at = read_tlv(pdu, at)
    _, bindings, _ = read_tlv(pdu, at)
    _, binding, _ = read_tlv(bindings, 0)
    _, name, _ = read_tlv(binding, 0)
    asked = oid_text(name)
    status, reply_oid, value = 0, asked, None
    if pdu_tag == 0xA0 and asked in VALUES:
        value = VALUES[asked]
    elif pdu_tag == 0xA1 and asked in NEXT:
        reply_oid, value = NEXT[asked]
    if value is None:
        status, encoded = 2, b"\x05\x00"  # noSuchName
    elif value[0] == 0x06:
        encoded = oid(value[1])
    else:
        encoded = tlv(0x04, value[1])
    varbind = tlv(0x30, oid(reply_oid) + encoded)
    body = tlv(0x02, request_id) + integer(status) + integer(1 if status else 0)
    response = tlv(0xA2, body + tlv(0x30, varbind))
    return tlv(0x30, tlv(0x02, version) + tlv(0x04, community) + response)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=1161)
    parser.add_argument("--broadcast-answers", type=int, default=1)
    parser.add_argument("--read-answers", type=int, default=1)
    parser.add_argument("--ready")
    args = parser.parse_args()
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4 << 20)
    sock.bind(("0.0.0.0", args.port))
    if args.ready:
        with open(args.ready, "w") as ready:
            ready.write("ready\n")
    while True:
        data, ancillary, _, source = sock.recvmsg(65535, 256)
        destination = None
        for level, kind, payload in ancillary:
            if level == socket.IPPROTO_IP and kind == IP_PKTINFO:
                destination = socket.inet_ntoa(struct.unpack("I4s4s", payload[:12])[2])
        broadcast = destination is not None and destination.endswith(".255")
        count = args.broadcast_answers if broadcast else args.read_answers
        try:
            reply = answer(data)
        except (IndexError, ValueError):
            continue
        for _ in range(count if reply else 0):
            try:
                sock.sendto(reply, source)
            except OSError:
                pass


if __name__ == "__main__":
    main()
