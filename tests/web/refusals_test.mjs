// kestrova-web's refusals and limits, over real sockets on loopback: paths outside the page's
// files, a foreign Origin, the caller limit and the per-address limit with their polite pages,
// oversized messages and frames, idle connections; the headers of every answer; and what a door
// is given (its command line, door file, environment and descriptors), seen by a stand-in door.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import {
  requireTool, temporaryDirectory, makeDatabases, startServer, waitFor, until, processAlive,
  doorPids,
} from "./web_lib.mjs";

const WebSocket = requireTool("ws");

const work = temporaryDirectory("kestrova-web-refusals");
makeDatabases(work);
const servers = [];
after(async () => {
  for (const server of servers) await server.stop();
  fs.rmSync(work, { recursive: true, force: true });
});

async function serve(extra = []) {
  const server = await startServer(work, extra);
  servers.push(server);
  return server;
}

// One raw request; resolves with everything the server sent before it closed (or 3 s passed).
function rawRequest(port, text, { host = "127.0.0.1" } = {}) {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ port, host }, () => socket.write(text));
    let answer = "";
    socket.setEncoding("latin1");
    socket.on("data", (chunk) => { answer += chunk; });
    socket.on("error", reject);
    socket.on("close", () => resolve(answer));
    setTimeout(() => socket.destroy(), 3000);
  });
}

const get = (port, target, extraHeaders = "") => rawRequest(port,
  `GET ${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nConnection: close\r\n${extraHeaders}\r\n`);

const statusLine = (answer) => answer.split("\r\n")[0];
const bodyOf = (answer) => answer.slice(answer.indexOf("\r\n\r\n") + 4);

// A WebSocket call; resolves once it is open (or refused), keeping what the door sent.
function call(port, { origin = `http://127.0.0.1:${port}`, localAddress } = {}) {
  return new Promise((resolve) => {
    const headers = origin === null ? {} : { Origin: origin };
    const socket = new WebSocket(`ws://127.0.0.1:${port}/call`, { headers, localAddress });
    const result = { socket, received: "", closed: null, httpStatus: null };
    socket.on("message", (data, isBinary) => {
      if (isBinary) result.received += data.toString("utf8");  // not the call-back token
    });
    socket.on("open", () => resolve(result));
    socket.on("close", (code, reason) => {
      result.closed = { code, reason: reason.toString() };
      resolve(result);
    });
    socket.on("unexpected-response", (request, response) => {
      result.httpStatus = response.statusCode;
      resolve(result);
    });
    socket.on("error", () => resolve(result));
  });
}

const waitForClose = (result) => until("the call to close", () => result.closed);
const waitForText = (result, text) => waitFor(`the door to send "${text}"`,
  () => result.received.includes(text));

test("every answer carries the safety headers; only GET and HEAD are served", async () => {
  const server = await serve();
  const answer = await get(server.port, "/");
  assert.equal(statusLine(answer), "HTTP/1.1 200 OK");
  for (const header of [
    "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; " +
      "font-src 'self'; connect-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; " +
      "frame-ancestors 'none'",
    "X-Content-Type-Options: nosniff",
    "Referrer-Policy: no-referrer",
    "Content-Type: text/html; charset=utf-8",
  ]) {
    assert.ok(answer.includes(`\r\n${header}\r\n`), `header ${header}`);
  }
  assert.ok(bodyOf(answer).startsWith("<!DOCTYPE html>"));
  const notFound = await get(server.port, "/nothing-here");
  assert.ok(notFound.includes("\r\nX-Content-Type-Options: nosniff\r\n"));

  const head = await rawRequest(server.port,
    `HEAD /xterm.js HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nConnection: close\r\n\r\n`);
  assert.equal(statusLine(head), "HTTP/1.1 200 OK");
  assert.ok(head.includes("\r\nContent-Type: text/javascript; charset=utf-8\r\n"));
  assert.equal(bodyOf(head), "");
  const post = await rawRequest(server.port,
    `POST / HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
  assert.equal(statusLine(post), "HTTP/1.1 405 Method Not Allowed");
});

test("no path outside the page's files is served", async () => {
  const server = await serve();
  const outside = [
    "/../../../../etc/passwd",
    "/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
    "/etc/passwd",
    "//etc/passwd",
    "/xterm.js/../../../../etc/passwd",
    "/index.html",
    "/page/index.html",
    "/web_server.cpp",
    "/DOOR32.SYS",
    "/.",
    "/%00",
    "http://127.0.0.1/etc/passwd",
  ];
  for (const target of outside) {
    const answer = await get(server.port, target);
    assert.ok(/^HTTP\/1\.1 (404 Not Found|400 Bad Request)$/.test(statusLine(answer)) || answer === "",
      `${target}: ${statusLine(answer)}`);
    assert.ok(!answer.includes("root:"), `${target} showed a file of the machine`);
  }
  // The page's own files are there, a query string aside.
  for (const target of ["/", "/kestrova-web.js", "/kestrova-web.css", "/xterm.js", "/xterm.css",
    "/xterm.js?v=6"]) {
    assert.equal(statusLine(await get(server.port, target)), "HTTP/1.1 200 OK", target);
  }
});

// An upgrade to a call with exactly these Host and Origin headers (null: left out); resolves
// with the status line, and hangs up at once.
function upgrade(port, { host, origin }) {
  const lines = ["GET /call HTTP/1.1", "Upgrade: websocket", "Connection: Upgrade",
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==", "Sec-WebSocket-Version: 13"];
  if (host !== null) lines.push(`Host: ${host}`);
  if (origin !== null) lines.push(`Origin: ${origin}`);
  return new Promise((resolve, reject) => {
    const socket = net.connect({ port, host: "127.0.0.1" }, () => socket.write(lines.join("\r\n") + "\r\n\r\n"));
    let answer = "";
    socket.setEncoding("latin1");
    socket.on("data", (chunk) => {
      answer += chunk;
      if (answer.includes("\r\n")) socket.destroy();
    });
    socket.on("error", reject);
    socket.on("close", () => resolve(statusLine(answer)));
  });
}

const pageWithHost = (port, target, host) => rawRequest(port,
  `GET ${target} HTTP/1.1\r\nHost: ${host}\r\nConnection: close\r\n\r\n`);

const Switching = "HTTP/1.1 101 Switching Protocols";
const Misdirected = "HTTP/1.1 421 Misdirected Request";
const Forbidden = "HTTP/1.1 403 Forbidden";

// The upgrades below drop their lines at the answer: their calls end at once, not called back.
const NoCallBacks = ["--resume-minutes", "0"];

test("only the listen address's own host names and origins are answered by default", async () => {
  const server = await serve(NoCallBacks);
  const p = server.port;
  // The page's files are not served to another site's name either.
  for (const target of ["/", "/xterm.js", "/nothing-here"]) {
    const answer = await pageWithHost(p, target, `rebind.example:${p}`);
    assert.equal(statusLine(answer), Misdirected, target);
    assert.equal(bodyOf(answer), "This server does not answer for that host name.\n");
  }
  assert.equal(statusLine(await pageWithHost(p, "/", `localhost:${p}`)), "HTTP/1.1 200 OK");
  const cases = [
    { host: `127.0.0.1:${p}`, origin: `http://127.0.0.1:${p}`, status: Switching },
    { host: `localhost:${p}`, origin: `http://localhost:${p}`, status: Switching },
    { host: `[::1]:${p}`, origin: `http://[::1]:${p}`, status: Switching },
    { host: `LOCALHOST:${p}`, origin: `HTTP://LocalHost:${p}`, status: Switching },
    // DNS rebinding: another site's name, resolving to this machine, in both headers.
    { host: `rebind.example:${p}`, origin: `http://rebind.example:${p}`, status: Misdirected },
    { host: `127.0.0.1:${p + 1}`, origin: `http://127.0.0.1:${p + 1}`, status: Misdirected },
    { host: "127.0.0.1", origin: "http://127.0.0.1", status: Misdirected },
    { host: null, origin: `http://127.0.0.1:${p}`, status: Misdirected },
    { host: `127.0.0.1:${p}`, origin: "http://evil.example", status: Forbidden },
    { host: `127.0.0.1:${p}`, origin: `https://127.0.0.1:${p}`, status: Forbidden },
    { host: `127.0.0.1:${p}`, origin: `http://127.0.0.1:${p + 1}`, status: Forbidden },
    { host: `127.0.0.1:${p}`, origin: `http://127.0.0.1:${p}.evil.example`, status: Forbidden },
    { host: `127.0.0.1:${p}`, origin: "null", status: Forbidden },
    { host: `127.0.0.1:${p}`, origin: null, status: Forbidden },
  ];
  for (const { host, origin, status } of cases)
    assert.equal(await upgrade(p, { host, origin }), status, `Host ${host}, Origin ${origin}`);
  assert.ok(server.log.includes(` 127.0.0.1 call refused: host "rebind.example:${p}" not allowed\n`));
  assert.ok(server.log.includes(' 127.0.0.1 call refused: origin "http://evil.example" not allowed\n'));
  assert.ok(server.log.includes(' 127.0.0.1 call refused: origin "" not allowed\n'));
  await waitFor("the four calls' ends in the log",
    () => (server.log.match(/ call \d+ ended: /g) || []).length === 4);
  assert.equal((server.log.match(/ started \(door /g) || []).length, 4);
});

test("--allowed-origin names the only origins whose pages may call, and their hosts", async () => {
  const server = await serve(["--allowed-origin", "https://bbs.example.org",
    "--allowed-origin", "HTTPS://Door.Example.org:8443", ...NoCallBacks]);
  const p = server.port;
  assert.equal(statusLine(await pageWithHost(p, "/", "bbs.example.org")), "HTTP/1.1 200 OK");
  const cases = [
    // A TLS proxy passing the caller's Host on.
    { host: "bbs.example.org", origin: "https://bbs.example.org", status: Switching },
    { host: "bbs.example.org:443", origin: "https://bbs.example.org:443", status: Switching },
    { host: "BBS.example.org", origin: "https://bbs.EXAMPLE.org", status: Switching },
    { host: "door.example.org:8443", origin: "https://door.example.org:8443", status: Switching },
    { host: "door.example.org", origin: "https://door.example.org", status: Misdirected },
    { host: "bbs.example.org:80", origin: "http://bbs.example.org", status: Misdirected },
    { host: "bbs.example.org", origin: "http://bbs.example.org", status: Forbidden },
    // Its own address is not allowed any more once origins are named.
    { host: `127.0.0.1:${p}`, origin: `http://127.0.0.1:${p}`, status: Misdirected },
    { host: "bbs.example.org", origin: `http://127.0.0.1:${p}`, status: Forbidden },
  ];
  for (const { host, origin, status } of cases)
    assert.equal(await upgrade(p, { host, origin }), status, `Host ${host}, Origin ${origin}`);
  await waitFor("the four calls' ends in the log",
    () => (server.log.match(/ call \d+ ended: /g) || []).length === 4);
});

test("the log shows a caller's header bytes escaped, never as lines of their own", async () => {
  const server = await serve();
  const p = server.port;
  const cases = [
    { origin: 'http://x" call 5 started (door 1)', shown: 'origin "http://x\\" call 5 started (door 1)"' },
    // C1 controls (NEL, CSI) and a tab: what Beast lets through of a header's bytes.
    { origin: "http://x\x85\x9b2J\t!", shown: 'origin "http://x\\x85\\x9B2J\\x09!"' },
    { origin: "http://a\\b", shown: 'origin "http://a\\\\b"' },
    { origin: "http://\xc3\xa9.example", shown: 'origin "http://\\xC3\\xA9.example"' },
    { origin: `http://${"a".repeat(120)}`, shown: `origin "http://${"a".repeat(93)}..."` },
  ];
  for (const { origin } of cases) {
    const status = await new Promise((resolve, reject) => {
      const socket = net.connect({ port: p, host: "127.0.0.1" }, () => socket.write(Buffer.from(
        `GET /call HTTP/1.1\r\nHost: 127.0.0.1:${p}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
        `Origin: ${origin}\r\n\r\n`, "latin1")));
      let answer = "";
      socket.setEncoding("latin1");
      socket.on("data", (chunk) => { answer += chunk; });
      socket.on("error", reject);
      socket.on("close", () => resolve(statusLine(answer)));
    });
    assert.equal(status, Forbidden, JSON.stringify(origin));
  }
  const refusals = server.log.split("\n").filter((line) => line.includes(" call refused: "))
    .map((line) => line.replace(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC /, ""));
  assert.deepEqual(refusals, cases.map(({ shown }) => `127.0.0.1 call refused: ${shown} not allowed`));
  for (const line of server.log.split("\n").filter(Boolean))
    assert.match(line, /^[\x20-\x7e]+$/, `a log line with bytes outside printable ASCII: ${line}`);
});

test("past --max-callers a call is turned away politely, and the page says the lines are busy",
  async () => {
    const server = await serve(["--max-callers", "2", "--max-per-address", "5"]);
    const first = await call(server.port);
    const second = await call(server.port);
    await waitForText(first, "Do you have a color monitor");
    await waitForText(second, "Do you have a color monitor");
    const third = await call(server.port);
    await waitForClose(third);
    assert.deepEqual(third.closed,
      { code: 1013, reason: "All lines are busy. Please call again in a few minutes." });
    assert.equal(third.received, "");
    const page = await get(server.port, "/");
    assert.equal(statusLine(page), "HTTP/1.1 503 Service Unavailable");
    assert.ok(page.includes("\r\nRetry-After: 60\r\n"));
    assert.ok(bodyOf(page).includes("<h1>All lines are busy</h1>"));
    assert.equal(doorPids(server.child.pid).length, 2);

    // A line comes free: the next caller is taken.
    first.socket.close();
    await waitForClose(first);
    await waitFor("the page to be served again",
      async () => statusLine(await get(server.port, "/")) === "HTTP/1.1 200 OK");
    const fourth = await call(server.port);
    await waitForText(fourth, "Do you have a color monitor");
    for (const result of [second, fourth]) result.socket.close();
    await Promise.all([second, fourth].map(waitForClose));
  });

test("past --max-per-address one address is turned away while another is taken", async () => {
  const server = await serve(["--max-callers", "10", "--max-per-address", "1"]);
  const first = await call(server.port);
  await waitForText(first, "Do you have a color monitor");
  const again = await call(server.port);
  await waitForClose(again);
  assert.deepEqual(again.closed, { code: 1013, reason: "Too many calls from your network at the moment; try again in a minute." });
  const page = await get(server.port, "/");
  assert.equal(statusLine(page), "HTTP/1.1 429 Too Many Requests");
  assert.ok(bodyOf(page).includes("<h1>Too many calls from your address</h1>"));
  const other = await call(server.port, { localAddress: "127.0.0.2" });
  await waitForText(other, "Do you have a color monitor");
  assert.match(server.log, /127\.0\.0\.1 call refused: Too many calls from your address\.\n/);
  for (const result of [first, other]) result.socket.close();
  await Promise.all([first, other].map(waitForClose));
});

test("an oversized message or frame ends the call and hangs up its door", async () => {
  const server = await serve();
  // A message over the bound, in one frame.
  const big = await call(server.port);
  await waitForText(big, "Do you have a color monitor");
  const [door] = doorPids(server.child.pid);
  big.socket.send(Buffer.alloc(2000, 0x79));
  await waitForClose(big);
  assert.equal(big.closed.code, 1009);
  await until("the door to end", () => !processAlive(door));
  assert.match(server.log, /call \d+ refused a message over 1024 bytes\n/);
  await waitFor("the call's end in the log",
    () => /call \d+ ended: refused: message too big, door exit status 0/.test(server.log));

  // A frame header announcing 2^40 bytes: the server does not wait for them.
  const raw = await new Promise((resolve) => {
    const socket = net.connect({ port: server.port, host: "127.0.0.1" }, () => socket.write(
      `GET /call HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nUpgrade: websocket\r\n` +
      "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n" +
      `Sec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.1:${server.port}\r\n\r\n`));
    let answer = Buffer.alloc(0);
    let sent = false;
    socket.on("data", (chunk) => {
      answer = Buffer.concat([answer, chunk]);
      if (!sent && answer.includes("Do you have a color monitor")) {
        sent = true;
        // FIN + binary, masked, 64-bit length 2^40, the mask, and a few bytes.
        socket.write(Buffer.from([0x82, 0xff, 0, 0, 1, 0, 0, 0, 0, 0, 1, 2, 3, 4, 9, 9, 9]));
      }
    });
    socket.on("close", () => resolve(answer));
    socket.on("error", () => undefined);
  });
  assert.ok(raw.toString("latin1").startsWith("HTTP/1.1 101 Switching Protocols"));
  // The close frame: opcode 8, status 1009 (message too big).
  const close = raw.indexOf(Buffer.from([0x88]));
  assert.ok(close > 0, "a close frame");
  assert.equal(raw.readUInt16BE(close + 2), 1009);
});

test("connections that never open a door are closed; a header over 8 KiB is refused", async () => {
  const server = await serve();
  await Promise.all(["", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"].map(async (text) => {
    const closed = await new Promise((resolve) => {
      const started = Date.now();
      const socket = net.connect({ port: server.port, host: "127.0.0.1" }, () => socket.write(text));
      socket.on("close", () => resolve(Date.now() - started));
      socket.on("error", () => undefined);
      setTimeout(() => { socket.destroy(); resolve(null); }, 20000);
    });
    assert.notEqual(closed, null, `an idle connection (${JSON.stringify(text)}) was left open`);
  }));
  const long = await get(server.port, "/", `X-Filler: ${"x".repeat(9000)}\r\n`);
  assert.ok(!long.startsWith("HTTP/1.1 200"), "a 9000-byte header was served");
  assert.equal(doorPids(server.child.pid).length, 0);
});

test("a door is given its line, its own door file and nothing of the server's", async () => {
  // A stand-in door that shows what it was given, then waits for a line of keys.
  const door = path.join(work, "show-door.sh");
  fs.writeFileSync(door, [
    "#!/bin/sh",
    'echo "arguments: $*"',
    'while [ $# -gt 0 ]; do [ "$1" = --door-file ] && file=$2; shift; done',
    'echo "directory mode: $(stat -c %a "$(dirname "$file")")"',
    'echo "door file:"; tr -d "\\r" < "$file"',
    'echo "environment:"; env | grep -v -e "^PWD=" -e "^SHLVL=" -e "^_=" | sort',
    'echo "working directory: $(pwd)"',
    "read key",
    'echo "key: $key"',
    "",
  ].join("\n"));
  fs.chmodSync(door, 0o755);
  const server = await serve(["--kestrova", door, "--caller-name", "Ann Buyer", "--web-level", "30",
    "--minutes", "42", "--door-log", "-"]);
  // A first call, whose sockets the second door must not hold.
  const first = await call(server.port);
  await waitForText(first, "working directory:");
  const result = await call(server.port);
  await waitForText(result, "kestrova-web\n");
  await waitFor("the whole report", () => /working directory: \S+\n/.test(result.received));
  const lines = result.received.split("\n");
  const doorFile = /--door-file (\S+)/.exec(lines[0])[1];
  assert.match(doorFile, /^\/.*\/kestrova-web\.[A-Za-z0-9]{6}\/call\.[A-Za-z0-9]{6}\/DOOR32\.SYS$/);
  assert.deepEqual(lines.slice(0, 19), [
    `arguments: --online --charset utf8 --dir ${work} --door-file ${doorFile} --time-limit ` +
      "--idle-minutes 10 --log -",
    "directory mode: 700",
    "door file:",
    "0", "0", "0", "kestrova-web", "1", "Ann Buyer", "Ann Buyer", "30", "42", "1", "1",
    "environment:",
    "LANG=C.UTF-8",
    "PATH=/usr/local/bin:/usr/bin:/bin",
    "TERM=xterm-256color",
    `working directory: ${path.dirname(doorFile)}`,
  ]);

  // Its descriptors: the line on 0 and 1, the server's standard error on 2, and only the
  // shell's own script besides.
  const doors = doorPids(server.child.pid);
  assert.equal(doors.length, 2);
  const second = doors.sort((a, b) => a - b)[1];
  const held = Object.fromEntries(fs.readdirSync(`/proc/${second}/fd`)
    .map((fd) => [fd, fs.readlinkSync(`/proc/${second}/fd/${fd}`)]));
  assert.match(held["0"], /^socket:\[\d+\]$/);
  assert.equal(held["1"], held["0"]);
  assert.equal(held["2"], fs.readlinkSync(`/proc/${server.child.pid}/fd/2`));
  for (const [fd, target] of Object.entries(held)) {
    if (Number(fd) > 2) assert.equal(target, door, `descriptor ${fd} of the door: ${target}`);
  }

  result.socket.send("hello\r\n");
  await waitForText(result, "key: hello");
  await waitForClose(result);
  assert.deepEqual(result.closed, { code: 1000, reason: "The call has ended." });
  // The private directory goes with the call.
  await until("the door file to be removed", () => !fs.existsSync(path.dirname(doorFile)));
  first.socket.close();
  await waitForClose(first);
});

test("SIGTERM hangs up every call, then the server ends with status 0", async () => {
  const server = await startServer(work);
  const calls = [await call(server.port), await call(server.port)];
  await Promise.all(calls.map((result) => waitForText(result, "Do you have a color monitor")));
  const doors = doorPids(server.child.pid);
  assert.equal(doors.length, 2);
  server.child.kill("SIGTERM");
  await until("the server to end", () => server.exited);
  assert.deepEqual(server.exited, { code: 0, signal: null });
  for (const door of doors) assert.equal(processAlive(door), false, `door ${door} still there`);
  await Promise.all(calls.map(waitForClose));
  for (const result of calls)
    assert.deepEqual(result.closed, { code: 1001, reason: "The board is closing. Please call again later." });
  assert.match(server.log, /stopping: hanging up 2 calls\n/);
  assert.equal((server.log.match(/call \d+ ended: server stopped, door /g) || []).length, 2);
});
