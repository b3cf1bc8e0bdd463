#!/usr/bin/env python3
"""A TCP relay that holds every chunk for a set delay in each direction: a long line on loopback
(this machine has no netem). Each chunk read on one side is written to the other side `delay`
seconds after it arrived, in order, so that the line keeps its throughput and gains a round trip
of twice the delay. The connection to the server is made when a client connects; its handshake
is delayed too (one round trip), as the client's own would be on a long line.

  delay_relay.py LISTEN_PORT TARGET_HOST TARGET_PORT DELAY_MS
Prints "ready" when it listens on 127.0.0.1:LISTEN_PORT; ends on SIGTERM.
"""
import asyncio
import os
import signal
import sys


async def pipe(reader, writer, delay):
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def forward():
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if data is None:
                try:
                    writer.write_eof()
                except OSError:
                    pass
                return
            writer.write(data)
            await writer.drain()

    sender = asyncio.create_task(forward())
    try:
        while True:
            data = await reader.read(65536)
            queue.put_nowait((loop.time() + delay, data or None))
            if not data:
                break
        await sender
    except (ConnectionError, OSError):
        sender.cancel()
    finally:
        try:
            writer.close()
        except OSError:
            pass


async def main():
    port, host, target, delay = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), \
        float(sys.argv[4]) / 1000.0

    async def serve(client_reader, client_writer):
        await asyncio.sleep(2 * delay)  # the TCP handshake's round trip
        try:
            server_reader, server_writer = await asyncio.open_connection(host, target)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(pipe(client_reader, server_writer, delay),
                             pipe(server_reader, client_writer, delay),
                             return_exceptions=True)

    server = await asyncio.start_server(serve, "127.0.0.1", port, backlog=512)
    stop = asyncio.Event()
    asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
    print("ready", flush=True)
    async with server:
        await stop.wait()
    # Connections still open end with the process, without a word about their tasks.
    sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    asyncio.run(main())
