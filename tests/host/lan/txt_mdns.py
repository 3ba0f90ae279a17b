"""Asks the mDNS responder on 224.0.0.251 for a TXT record with a legacy
unicast query (sent and answered inside the test's own network namespace) and
prints its strings in wire order, one per line."""
import socket
import struct
import sys

nom, source = sys.argv[1], sys.argv[2]


def encoder(n):
    return b"".join(bytes([len(p)]) + p.encode() for p in n.split(".")) + b"\0"


def sauter_nom(d, i):
    while True:
        n = d[i]
        if n == 0:
            return i + 1
        if n & 0xC0 == 0xC0:
            return i + 2
        i += 1 + n


requete = struct.pack(">HHHHHH", 0x4242, 0, 1, 0, 0, 0) + encoder(nom) + struct.pack(">HH", 16, 1)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((source, 0))
s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(source))
s.settimeout(1.0)
for _ in range(5):
    s.sendto(requete, ("224.0.0.251", 5353))
    try:
        d, _ = s.recvfrom(9000)
    except socket.timeout:
        continue
    nq, nr = struct.unpack(">HH", d[4:8])
    i = 12
    for _ in range(nq):
        i = sauter_nom(d, i) + 4
    for _ in range(nr):
        i = sauter_nom(d, i)
        typ, _, _, long = struct.unpack(">HHIH", d[i:i + 10])
        i += 10
        if typ == 16:
            j = i
            while j < i + long:
                n = d[j]
                print(d[j + 1:j + 1 + n].decode())
                j += 1 + n
            sys.exit(0)
        i += long
sys.exit(3)
