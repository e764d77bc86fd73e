# A TCP relay on a loopback port that delays every byte by a fixed time each way: a caller's
# link with a long round trip. Usage: slow_link.py PORT_FILE TARGET_PORT DELAY_MS; the port it
# listens on is written to PORT_FILE.
import asyncio
import os
import sys


async def carry(reader, writer, delay):
    """Bytes from reader to writer, each chunk sent `delay` seconds after it came."""
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def deliver():
        while True:
            due, data = await queue.get()
            await asyncio.sleep(max(0.0, due - loop.time()))
            if data is None:
                break
            writer.write(data)
            await writer.drain()

    delivery = asyncio.create_task(deliver())
    try:
        while data := await reader.read(4096):
            queue.put_nowait((loop.time() + delay, data))
    except ConnectionError:
        pass
    queue.put_nowait((loop.time() + delay, None))
    try:
        await delivery
    except ConnectionError:
        pass
    writer.close()


async def main(port_file, target_port, delay):
    async def relay(client_reader, client_writer):
        door_reader, door_writer = await asyncio.open_connection("127.0.0.1", target_port)
        await asyncio.gather(carry(client_reader, door_writer, delay),
                             carry(door_reader, client_writer, delay))

    server = await asyncio.start_server(relay, "127.0.0.1", 0)
    with open(port_file + ".part", "w") as f:
        f.write(str(server.sockets[0].getsockname()[1]))
    os.replace(port_file + ".part", port_file)
    async with server:
        await server.serve_forever()


asyncio.run(main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]) / 1000))
