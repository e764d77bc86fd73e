// kestrova-web's --trust-proxy over real sockets on loopback, no proxy in between: the test's
// own connections from 127.0.0.1 (the trusted proxy) and 127.0.0.3 (anyone else) send the
// X-Forwarded-For a proxy would; the log and the per-address limits show whom each counts for.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import net from "node:net";
import {
  temporaryDirectory, makeDatabases, startServer, waitFor, openCall, hangUp,
} from "./web_lib.mjs";

const work = temporaryDirectory("kestrova-web-trust-proxy");
makeDatabases(work);
const servers = [];
const sockets = new Set();
after(async () => {
  for (const socket of sockets) socket.terminate ? socket.terminate() : socket.destroy();
  for (const server of servers) await server.stop();
  fs.rmSync(work, { recursive: true, force: true });
});

async function serve(extra) {
  const server = await startServer(work, extra);
  servers.push(server);
  return server;
}

// A WebSocket call from `localAddress`, with that X-Forwarded-For (none when null); resolves
// at the colour question, or when the call is refused.
const call = (port, localAddress, forwardedFor) => openCall({
  port, localAddress, sockets,
  headers: forwardedFor === null ? {} : { "X-Forwarded-For": forwardedFor },
});

// The log's lines after the "listening on" one, their times and door numbers taken off.
const logLines = (server) => server.log.split("\n").filter(Boolean).slice(1)
  .map((line) => line.replace(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC /, "")
    .replace(/\(door \d+\)/, "(door N)"));

async function expectLogLine(server, line) {
  await waitFor(`the log line "${line}"`, () => logLines(server).includes(line))
    .catch((error) => { throw new Error(`${error.message}\n${server.log}`); });
}

test("the forwarded address counts from the trusted proxy only, and the log says which",
  async () => {
    const server = await serve(["--trust-proxy", "127.0.0.1", "--trust-proxy", "10.0.0.2"]);
    const cases = [
      { from: "127.0.0.1", forwardedFor: "203.0.113.9",
        started: "203.0.113.9 call 1 started (door N) via 127.0.0.1" },
      // What the caller wrote itself, then what the proxy saw: the right-most counts.
      { from: "127.0.0.1", forwardedFor: "198.51.100.1, 203.0.113.10",
        started: "203.0.113.10 call 2 started (door N) via 127.0.0.1" },
      // Through two trusted proxies.
      { from: "127.0.0.1", forwardedFor: "2001:db8::7, 10.0.0.2",
        started: "2001:db8::7 call 3 started (door N) via 127.0.0.1" },
      { from: "127.0.0.3", forwardedFor: "203.0.113.9",
        started: "127.0.0.3 call 4 started (door N), X-Forwarded-For \"203.0.113.9\" ignored: " +
          "not from a trusted proxy" },
      // No address where the caller's should be; what it sent is quoted, escaped.
      { from: "127.0.0.1", forwardedFor: 'unknown"',
        started: "127.0.0.1 call 5 started (door N) via 127.0.0.1, X-Forwarded-For " +
          '"unknown\\"" unreadable: counted as the proxy\'s' },
      { from: "127.0.0.1", forwardedFor: null, started: "127.0.0.1 call 6 started (door N)" },
    ];
    for (const { from, forwardedFor, started } of cases) {
      const result = await call(server.port, from, forwardedFor);
      assert.equal(result.failed, null, started);
      assert.equal(result.closed, null, started);
      await expectLogLine(server, started);
      await hangUp(result);
    }
    // The end line names the same caller.
    await waitFor("the first call's end line", () => logLines(server).some((line) =>
      /^203\.0\.113\.9 call 1 ended: caller hung up( \(line dropped\))?, door exit status 0, after \d+ s$/
        .test(line)));
  });

test("the per-address call limit holds each forwarded caller, and whoever sent the header else",
  async () => {
    const server = await serve(["--trust-proxy", "127.0.0.1", "--max-per-address", "1"]);
    const first = await call(server.port, "127.0.0.1", "203.0.113.20");
    assert.equal(first.closed, null);
    const again = await call(server.port, "127.0.0.1", "203.0.113.20");
    assert.deepEqual(again.closed, { code: 1013, reason: "Too many calls from your network at the moment; try again in a minute." });
    const other = await call(server.port, "127.0.0.1", "203.0.113.21");
    assert.equal(other.closed, null, "another caller behind the same proxy gets in");

    // From an address that is no trusted proxy, two calls claiming two callers are one caller's.
    const claimed = await call(server.port, "127.0.0.3", "203.0.113.22");
    assert.equal(claimed.closed, null);
    const claimedAgain = await call(server.port, "127.0.0.3", "203.0.113.23");
    assert.deepEqual(claimedAgain.closed,
      { code: 1013, reason: "Too many calls from your network at the moment; try again in a minute." });

    await expectLogLine(server, "203.0.113.20 call refused: Too many calls from your address.");
    await expectLogLine(server, "127.0.0.3 call refused: Too many calls from your address.");
    for (const result of [first, other, claimed]) await hangUp(result);
  });

// A GET / kept alive from the proxy's address for that caller; resolves with its status line,
// or "closed" when the server closed it unanswered. The connection stays open; `held` has it
// until the server closes it.
function keptAlivePageLoad(port, forwardedFor, held = new Set()) {
  return new Promise((resolve) => {
    const socket = net.connect({ port, host: "127.0.0.1", localAddress: "127.0.0.1" });
    sockets.add(socket);
    held.add(socket);
    let received = "";
    socket.setEncoding("latin1");
    socket.on("connect", () => socket.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n` +
      `X-Forwarded-For: ${forwardedFor}\r\n\r\n`));
    socket.on("data", (chunk) => {
      received += chunk;
      if (received.includes("\r\n")) resolve(received.split("\r\n")[0]);
    });
    socket.on("error", () => undefined);
    socket.on("close", () => {
      sockets.delete(socket);
      held.delete(socket);
      resolve(received ? received.split("\r\n")[0] : "closed");
    });
  });
}

test("a trusted proxy's connections count for the callers they carry", async () => {
  // One call from an address: 1 + 8 places, which its kept-alive connections hold.
  const server = await serve(["--trust-proxy", "127.0.0.1", "--max-per-address", "1"]);
  const first = new Set();
  const statuses = [];
  for (let i = 0; i < 10; i++) {
    statuses.push(await keptAlivePageLoad(server.port, "203.0.113.30", first));
  }
  assert.deepEqual(statuses, Array(10).fill("HTTP/1.1 200 OK"));
  // The tenth took the place of the one idle longest, which the server closed.
  await waitFor("the longest idle connection to be closed", () => first.size === 9);
  // Another caller's kept-alive connections take places of their own: none of the first's go.
  const second = new Set();
  for (let i = 0; i < 9; i++) {
    assert.equal(await keptAlivePageLoad(server.port, "203.0.113.31", second), "HTTP/1.1 200 OK");
  }
  assert.equal(first.size, 9);
  assert.equal(second.size, 9);
});
