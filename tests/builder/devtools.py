#!/usr/bin/env python3
"""Reads or drives the page a running book shows, through the engine's remote debugging port.

    devtools.py PORT title           the shown page's title
    devtools.py PORT eval EXPRESSION the value of a script expression in the shown page

Standard library only: one HTTP request for the page list, then one WebSocket exchange."""

import base64
import json
import os
import socket
import struct
import sys
import urllib.request


def page_target(port):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=5) as reply:
        targets = json.load(reply)
    pages = [t for t in targets if t.get("type") == "page"]
    if not pages:
        raise SystemExit("no page to debug")
    return pages[0]


def receive_exactly(sock, size):
    data = b""
    while len(data) < size:
        chunk = sock.recv(size - len(data))
        if not chunk:
            raise SystemExit("the debugging connection closed")
        data += chunk
    return data


def send_text(sock, text):
    payload = text.encode()
    mask = os.urandom(4)
    header = bytes([0x81])
    if len(payload) < 126:
        header += bytes([0x80 | len(payload)])
    elif len(payload) < 65536:
        header += bytes([0x80 | 126]) + struct.pack(">H", len(payload))
    else:
        header += bytes([0x80 | 127]) + struct.pack(">Q", len(payload))
    sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))


def receive_text(sock):
    message = b""
    while True:
        first, second = receive_exactly(sock, 2)
        size = second & 0x7F
        if size == 126:
            size = struct.unpack(">H", receive_exactly(sock, 2))[0]
        elif size == 127:
            size = struct.unpack(">Q", receive_exactly(sock, 8))[0]
        payload = receive_exactly(sock, size)
        if first & 0x0F in (0x1, 0x0):
            message += payload
            if first & 0x80:
                return message.decode()


def evaluate(port, expression):
    target = page_target(port)
    address = target["webSocketDebuggerUrl"]
    path = address.split(f":{port}", 1)[1]
    with socket.create_connection(("127.0.0.1", int(port)), timeout=10) as sock:
        key = base64.b64encode(os.urandom(16)).decode()
        sock.sendall(
            (
                f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n"
            ).encode()
        )
        head = b""
        while b"\r\n\r\n" not in head:
            head += receive_exactly(sock, 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise SystemExit("the debugging port refused the connection")
        request = {"id": 1, "method": "Runtime.evaluate",
                   "params": {"expression": expression, "returnByValue": True}}
        send_text(sock, json.dumps(request))
        while True:
            reply = json.loads(receive_text(sock))
            if reply.get("id") == 1:
                result = reply.get("result", {}).get("result", {})
                return result.get("value")


def main():
    port, command = sys.argv[1], sys.argv[2]
    if command == "title":
        print(page_target(port).get("title", ""))
    elif command == "eval":
        value = evaluate(port, sys.argv[3])
        print(value if isinstance(value, str) else json.dumps(value))
    else:
        raise SystemExit(f"unknown command {command}")


if __name__ == "__main__":
    main()
