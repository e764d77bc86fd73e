// kestrova-web's connection limits against one hostile client, over real sockets on loopback
// (127.0.0.2 and 127.0.0.3 are other callers): a flood of refused calls, slow and kept-alive
// connections, a server out of descriptors; plain HTTP's answers; a call made again at once;
// IPv6 callers grouped by their /64, in a network namespace of the test's own.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import {
  Programs, temporaryDirectory, makeDatabases, startServer, waitFor, until, openCall, hangUp,
} from "./web_lib.mjs";

const work = temporaryDirectory("kestrova-web-limits");
makeDatabases(work);
const servers = [];
const sockets = new Set();
const webSockets = new Set();
after(async () => {
  for (const socket of sockets) socket.destroy();
  for (const socket of webSockets) socket.terminate();
  for (const server of servers) await server.stop();
  fs.rmSync(work, { recursive: true, force: true });
});

async function serve(extra = []) {
  const server = await startServer(work, extra);
  servers.push(server);
  return server;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The server's descriptors and CPU seconds, from /proc.
const openDescriptors = (pid) => fs.readdirSync(`/proc/${pid}/fd`).length;
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

// A raw connection from `localAddress`, kept in `sockets` until it closes; `closedAt` is when.
function connect(port, localAddress = "127.0.0.1") {
  const socket = net.connect({ port, host: "127.0.0.1", localAddress });
  sockets.add(socket);
  socket.received = "";
  socket.setEncoding("latin1");
  socket.on("data", (chunk) => { socket.received += chunk; });
  socket.on("error", () => undefined);
  socket.on("close", () => { socket.closedAt = Date.now(); sockets.delete(socket); });
  return socket;
}

// One request; resolves with everything the server sent before it closed (or 5 s passed).
function rawRequest(port, text, localAddress) {
  return new Promise((resolve) => {
    const socket = connect(port, localAddress);
    socket.on("connect", () => socket.write(text));
    socket.on("close", () => resolve(socket.received));
    setTimeout(() => socket.destroy(), 5000);
  });
}

const pageRequest = (port) =>
  `GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nConnection: close\r\n\r\n`;
const statusLine = (answer) => answer.split("\r\n")[0];

const upgradeRequest = (port) =>
  `GET /call HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nUpgrade: websocket\r\n` +
  "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n" +
  `Sec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.1:${port}\r\n\r\n`;

// A WebSocket call; resolves once it is open (or refused), keeping what the door sent.
const call = (port, localAddress = "127.0.0.1") =>
  openCall({ port, localAddress, sockets: webSockets, untilOpen: true });

// A call from `localAddress` reaches the colour question within `ms` of its start, then hangs up.
async function callGetsIn(port, localAddress, ms) {
  let result = null;
  call(port, localAddress).then((opened) => { result = opened; });
  await waitFor(`the colour question for ${localAddress}`, () => result &&
    (result.received.includes("Do you have a color monitor") || result.closed || result.failed), ms);
  assert.equal(result.failed, null, `the call from ${localAddress} failed`);
  assert.equal(result.closed, null, `the call from ${localAddress} was closed`);
  await hangUp(result);
}

// The log's lines after the "listening on" one, their times taken off.
const logLines = (server) => server.log.split("\n").filter(Boolean).slice(1)
  .map((line) => line.replace(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC /, ""));

test("a flood of refused calls from one address leaves a caller from another room", async () => {
  const server = await serve(["--max-callers", "2", "--max-per-address", "1"]);
  execFileSync("prlimit", ["--pid", String(server.child.pid), "--nofile=256:256"]);
  const holder = await call(server.port);
  await until("the first call's colour question",
    () => holder.received.includes("Do you have a color monitor"));

  // About 420 upgrade requests a second, each refused as one call too many from the address,
  // none of them ever answering the close frame.
  const flood = [];
  const flooding = setInterval(() => {
    for (let i = 0; i < 21; i++) {
      const socket = connect(server.port);
      socket.on("connect", () => socket.write(upgradeRequest(server.port)));
      socket.on("data", () => { socket.upgradedAt ??= Date.now(); });
      flood.push(socket);
    }
  }, 50);
  try {
    await sleep(1500);
    await callGetsIn(server.port, "127.0.0.2", 5000);
    await sleep(1000);
  } finally {
    clearInterval(flooding);
  }
  const refused = flood.filter((socket) => socket.received.startsWith("HTTP/1.1 101 "));
  assert.ok(refused.length > 0, "no call of the flood was refused with a close frame");
  for (const socket of refused) {
    // The close frame: opcode 8, its length, status 1013 (try again later), the reason.
    assert.match(socket.received, /\r\n\r\n\x88[\s\S]\x03\xf5Too many calls from your network at the moment; try again in a minute\./);
    await waitFor("the server to close a refused call", () => socket.closedAt, 5000);
    assert.ok(socket.closedAt - socket.upgradedAt < 3000,
      `a refused call held for ${socket.closedAt - socket.upgradedAt} ms`);
  }
  for (const socket of flood) socket.destroy();
  await hangUp(holder);

  // Each kind of refusal is logged once, and its count when the server stops.
  await server.stop();
  const refusals = logLines(server).filter((line) => line.startsWith("127.0.0.1 ") &&
    !/ call \d+ /.test(line));
  const firsts = refusals.filter((line) => !/ \(\d+ more in \d+ s\)$/.test(line));
  assert.equal(new Set(firsts).size, firsts.length, `a refusal logged twice:\n${firsts.join("\n")}`);
  for (const kind of ["call refused: Too many calls from your address.",
    "connection refused: too many connections from this address"]) {
    assert.ok(firsts.includes(`127.0.0.1 ${kind}`), kind);
    assert.equal(refusals.filter((line) => line.startsWith(`127.0.0.1 ${kind} (`)).length, 1, kind);
  }
});

test("slow and kept-alive connections from one address leave the page and calls to others",
  async () => {
    // Without a limit of its own, one address could take all 6 + 64 connections.
    const server = await serve(["--max-callers", "6", "--max-per-address", "2"]);
    let holding = true;
    // 35 connections sending a header a byte a second, 35 asking HEAD / every 2 s; each one the
    // server closes is opened again.
    const hold = (slow) => {
      if (!holding) return;
      const socket = connect(server.port);
      let timer;
      socket.on("connect", () => {
        if (slow) {
          socket.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nX-Slow: `);
          timer = setInterval(() => socket.write("x"), 1000);
        } else {
          const ask = () => socket.write(`HEAD / HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\n\r\n`);
          ask();
          timer = setInterval(ask, 2000);
        }
      });
      socket.on("close", () => {
        clearInterval(timer);
        setTimeout(() => hold(slow), 100);
      });
    };
    for (let i = 0; i < 35; i++) { hold(true); hold(false); }
    try {
      for (let round = 0; round < 3; round++) {
        await sleep(round === 0 ? 1000 : 4000);
        const page = await rawRequest(server.port, pageRequest(server.port), "127.0.0.3");
        assert.equal(statusLine(page), "HTTP/1.1 200 OK", `the page load of round ${round}`);
        await callGetsIn(server.port, "127.0.0.3", 10000);
      }
    } finally {
      holding = false;
      for (const socket of sockets) socket.destroy();
    }
    assert.match(server.log,
      /UTC 127\.0\.0\.1 connection refused: too many connections from this address\n/);
    assert.doesNotMatch(server.log, /127\.0\.0\.3 connection refused/);
  });

test("a kept-alive connection ends after 100 requests, or 5 s without one", async () => {
  const server = await serve();
  const head = `HEAD / HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\n\r\n`;
  const answer = await rawRequest(server.port, head.repeat(101));
  const answers = answer.split("HTTP/1.1 ").slice(1);
  assert.equal(answers.length, 100);
  assert.ok(answers.slice(0, 99).every((text) => text.startsWith("200 OK\r\n") &&
    !text.includes("\r\nConnection: close\r\n")));
  assert.match(answers[99], /^200 OK\r\n.*\r\nConnection: close\r\n/s);

  const idle = connect(server.port);
  idle.on("connect", () => idle.write(head));
  const answered = await waitFor("the answer", () => idle.received.includes("\r\n\r\n") && Date.now());
  await waitFor("the idle connection to be closed", () => idle.closedAt, 15000);
  const idleMs = idle.closedAt - answered;
  assert.ok(idleMs > 4000 && idleMs < 8000, `closed after ${idleMs} ms idle`);
});

test("other methods get 405 with Allow, a body 413, a bad request 400", async () => {
  const server = await serve();
  const host = `Host: 127.0.0.1:${server.port}\r\n`;
  const cases = [
    { request: `POST / HTTP/1.1\r\n${host}Content-Length: 0\r\n\r\n`,
      status: "HTTP/1.1 405 Method Not Allowed", allow: true },
    { request: `DELETE /xterm.js HTTP/1.1\r\n${host}\r\n`,
      status: "HTTP/1.1 405 Method Not Allowed", allow: true },
    { request: `OPTIONS * HTTP/1.1\r\n${host}\r\n`,
      status: "HTTP/1.1 405 Method Not Allowed", allow: true },
    { request: `POST / HTTP/1.1\r\n${host}Content-Length: 11\r\n\r\nhello=world`,
      status: "HTTP/1.1 413 Payload Too Large" },
    { request: `GET / HTTP/1.1\r\n${host}Content-Length: 10000\r\n\r\n${"x".repeat(10000)}`,
      status: "HTTP/1.1 413 Payload Too Large" },
    { request: `PUT / HTTP/1.1\r\n${host}Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n`,
      status: "HTTP/1.1 413 Payload Too Large" },
    { request: `GET / HTTP/1.1\r\n${host}X-Filler: ${"x".repeat(9000)}\r\n\r\n`,
      status: "HTTP/1.1 431 Request Header Fields Too Large" },
    { request: "HELLO THERE\r\n\r\n", status: "HTTP/1.1 400 Bad Request" },
    { request: `GET / HTTP/1.1\r\n${host}Content-Length: many\r\n\r\n`,
      status: "HTTP/1.1 400 Bad Request" },
  ];
  for (const { request, status, allow } of cases) {
    const answer = await rawRequest(server.port, request);
    const what = JSON.stringify(request.slice(0, 40));
    assert.equal(statusLine(answer), status, what);
    assert.equal(answer.includes("\r\nAllow: GET, HEAD\r\n"), Boolean(allow), what);
    assert.ok(answer.includes("\r\nX-Content-Type-Options: nosniff\r\n"), what);
  }
});

test("a caller who calls again the moment the door has ended gets the line", async () => {
  // A stand-in door that ends at the first key.
  const door = path.join(work, "one-key-door.sh");
  fs.writeFileSync(door, "#!/bin/sh\necho ready\nread key\necho bye\n");
  fs.chmodSync(door, 0o755);
  const server = await serve(["--kestrova", door, "--max-callers", "1"]);
  for (let round = 0; round < 5; round++) {
    const result = await call(server.port);
    await until("the door to be ready", () => result.received.includes("ready") || result.closed);
    assert.deepEqual(result.closed, null, `round ${round}: ${JSON.stringify(result.closed)}`);
    result.socket.send("x\r\n");
    await waitFor("the call to end", () => result.closed);
    assert.deepEqual(result.closed, { code: 1000, reason: "The call has ended." });
    assert.equal(statusLine(await rawRequest(server.port, pageRequest(server.port))),
      "HTTP/1.1 200 OK", `round ${round}: the page says the line is busy`);
  }
  assert.doesNotMatch(server.log, /call refused/);
});

// The undefined-behaviour sanitizer checks an object's type by opening a pipe, and reports a
// false fault when the process has no descriptor left for it.
const sanitized = (pid) => fs.readFileSync(`/proc/${pid}/maps`, "utf8").includes("libubsan");

test("out of descriptors, the server waits instead of spinning, then takes callers again",
  async (t) => {
    const server = await serve(["--max-per-address", "2"]);
    if (sanitized(server.child.pid)) return t.skip("the sanitizer cannot run out of descriptors");
    // Room for a few connections more than the server holds now; 50 slow ones from five
    // addresses (10 each, their limit) are more than that.
    const limit = openDescriptors(server.child.pid) + 12;
    execFileSync("prlimit", ["--pid", String(server.child.pid), `--nofile=${limit}:${limit}`]);
    const held = [];
    for (let address = 10; address < 15; address++) {
      for (let i = 0; i < 10; i++) {
        const socket = connect(server.port, `127.0.0.${address}`);
        socket.on("connect", () => socket.write("GET / HTTP/1.1\r\n"));
        held.push(socket);
      }
    }
    await waitFor("the server to run out of descriptors",
      () => openDescriptors(server.child.pid) >= limit);
    const cpuBefore = cpuSeconds(server.child.pid);
    await sleep(2000);
    const cpu = cpuSeconds(server.child.pid) - cpuBefore;
    assert.ok(cpu < 1, `the server used ${cpu} s of CPU in 2 s with no descriptor to accept on`);
    for (const socket of held) socket.destroy();
    const page = await rawRequest(server.port, pageRequest(server.port), "127.0.0.2");
    assert.equal(statusLine(page), "HTTP/1.1 200 OK");
    await server.stop();
    assert.deepEqual(logLines(server).filter((line) => line.startsWith("- cannot accept"))
      .map((line) => line.replace(/ \(\d+ more in \d+ s\)$/, " (counted)")), [
      "- cannot accept connections: Too many open files",
      "- cannot accept connections: Too many open files (counted)",
    ]);
  });

// Runs `program` in the network namespace of process `holder`.
const inNamespace = (holder, program, args, options = {}) =>
  spawn("nsenter", [`--net=/proc/${holder}/ns/net`, program, ...args], options);

test("IPv6 callers of one /64 share its per-address limit", async (t) => {
  if (process.getuid() !== 0) return t.skip("a network namespace of its own needs root");
  // A network of its own with three addresses: two of 2001:db8:1:2::/64, one of the next /64.
  const holder = spawn("unshare", ["-n", "sh", "-c", "ip link set lo up && " +
    "for a in 2001:db8:1:2::1 2001:db8:1:2::2 2001:db8:1:3::1; do " +
    "ip -6 addr add $a/64 dev lo nodad || exit 1; done && echo ready && exec sleep 120"],
  { stdio: ["ignore", "pipe", "inherit"] });
  t.after(() => holder.kill());
  let ready = "";
  holder.stdout.on("data", (text) => { ready += text; });
  await waitFor("the network namespace", () => ready.includes("ready"));

  const server = inNamespace(holder.pid, Programs.web, ["--listen", "[2001:db8:1:2::1]:0",
    "--kestrova", Programs.kestrova, "--dir", work, "--page-dir", Programs.pageDir,
    "--max-per-address", "1"], { stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  server.stderr.on("data", (text) => { log += text; });
  t.after(() => server.kill("SIGTERM"));
  const port = await until("the server to listen", () => {
    if (server.exitCode !== null) throw new Error(`kestrova-web ended: ${log}`);
    return Number((/listening on http:\/\/\[2001:db8:1:2::1\]:(\d+)\//.exec(log) || [])[1]);
  });

  // Callers in the namespace: each from its address, one after the other, each kept open; what
  // became of each is printed as JSON.
  const caller = `
    import { createRequire } from "node:module";
    const WebSocket = createRequire(process.env.KESTROVA_NODE_MODULES + "/x.js")("ws");
    const results = [];
    for (const from of ["2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:3::1"]) {
      results.push(await new Promise((resolve) => {
        const socket = new WebSocket("ws://[2001:db8:1:2::1]:${port}/call",
          { headers: { Origin: "http://[2001:db8:1:2::1]:${port}" }, localAddress: from });
        let text = "";
        socket.on("message", (data) => {
          text += data;
          if (text.includes("Do you have a color monitor")) resolve(from + " answered");
        });
        socket.on("close", (code, reason) => resolve(from + " closed " + code + " " + reason));
        socket.on("error", (error) => resolve(from + " failed " + error.message));
      }));
    }
    console.log(JSON.stringify(results));
    process.exit(0);`;
  const callers = inNamespace(holder.pid, process.execPath, ["--input-type=module", "-e", caller],
    { stdio: ["ignore", "pipe", "inherit"] });
  let printed = "";
  callers.stdout.on("data", (text) => { printed += text; });
  t.after(() => callers.kill());
  await waitFor("the callers' results", () => printed.includes("]"), 30000);
  assert.deepEqual(JSON.parse(printed), [
    "2001:db8:1:2::1 answered",
    "2001:db8:1:2::2 closed 1013 Too many calls from your network at the moment; try again in a minute.",
    "2001:db8:1:3::1 answered",
  ]);
  assert.match(log, /UTC 2001:db8:1:2::2 call refused: Too many calls from your address\.\n/);
});
