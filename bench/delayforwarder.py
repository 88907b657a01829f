#!/usr/bin/env python3
"""Holds every packet between two tun devices for a fixed delay (user-space
stand-in for netem, which this kernel lacks). Creates tun devices NAME_A and
NAME_B, prints "ready", then forwards A->B and B->A, each way delayed by
DELAY_MS/2 (so the round trip is DELAY_MS)."""
import fcntl, heapq, os, select, struct, sys, time

TUNSETIFF = 0x400454ca
IFF_TUN, IFF_NO_PI = 0x0001, 0x1000


def open_tun(name):
    fd = os.open("/dev/net/tun", os.O_RDWR)
    fcntl.ioctl(fd, TUNSETIFF, struct.pack("16sH", name.encode(), IFF_TUN | IFF_NO_PI))
    os.set_blocking(fd, False)
    return fd


def main():
    name_a, name_b, rtt_ms = sys.argv[1], sys.argv[2], float(sys.argv[3])
    one_way = rtt_ms / 2000.0
    a, b = open_tun(name_a), open_tun(name_b)
    peer = {a: b, b: a}
    queue = []  # (release time, seq, fd, packet)
    seq = 0
    print("ready", flush=True)
    while True:
        timeout = max(0.0, queue[0][0] - time.monotonic()) if queue else 1.0
        readable, _, _ = select.select([a, b], [], [], timeout)
        now = time.monotonic()
        for fd in readable:
            for _ in range(256):
                try:
                    packet = os.read(fd, 65536)
                except BlockingIOError:
                    break
                seq += 1
                heapq.heappush(queue, (now + one_way, seq, peer[fd], packet))
        now = time.monotonic()
        while queue and queue[0][0] <= now:
            _, _, fd, packet = heapq.heappop(queue)
            try:
                os.write(fd, packet)
            except (BlockingIOError, OSError):
                pass


if __name__ == "__main__":
    main()
