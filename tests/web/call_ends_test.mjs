// Web calls end by themselves: the caller's minutes (--minutes, the door's --time-limit) and a
// line left without a key (--idle-minutes), each with the door's notice a minute before, over a
// real WebSocket to a real door; both ends in the server's log and in the door's call log.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import {
  requireTool, temporaryDirectory, makeDatabases, startServer, waitFor, until,
} from "./web_lib.mjs";

const WebSocket = requireTool("ws");

const work = temporaryDirectory("kestrova-web-ends");
makeDatabases(work);
const servers = [];
after(async () => {
  for (const server of servers) await server.stop();
  fs.rmSync(work, { recursive: true, force: true });
});

// What a call keeps of what the door sent: the last screens' worth (a flooded door sends
// hundreds of megabytes of typo messages).
const KeptText = 256 * 1024;

// A call from the server's own page; what the door sends is kept as text.
function call(server) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(`ws://127.0.0.1:${server.port}/call`,
      { headers: { Origin: server.url } });
    const result = { socket, received: "", closed: null };
    socket.on("message", (data, isBinary) => {
      if (!isBinary) return;  // the call-back token, not the door's screen
      result.received = (result.received + data.toString("utf8")).slice(-KeptText);
    });
    socket.on("open", () => resolve(result));
    socket.on("close", (code, reason) => { result.closed = { code, reason: reason.toString() }; });
    socket.on("error", reject);
  });
}

const MinuteAndMore = 100000;

// The limits are a minute each: their calls run side by side.
const cases = [
  {
    name: "--minutes 1 ends the call when the caller's minute is up",
    options: ["--minutes", "1"],
    notice: "One minute of your time is left.",
    last: "Your time is up: this call has ended.",
    doorEnd: "end (time) after 0:01:",
    keys: true,
  },
  {
    name: "--minutes 1 ends the call of a caller who floods keys",
    options: ["--minutes", "1"],
    notice: "One minute of your time is left.",
    last: "Your time is up: this call has ended.",
    doorEnd: "end (time) after 0:01:",
    flood: true,
  },
  {
    name: "--idle-minutes 1 ends a call left a minute without a key",
    options: ["--idle-minutes", "1"],
    notice: "Press a key, or this call ends in one minute.",
    last: "No key for 1 minute: this call has ended.",
    doorEnd: "end (idle) after 0:01:",
    keys: false,
  },
];

async function callEnds(c) {
  {
    const server = await startServer(work, [...c.options, "--door-log", "-"]);
    servers.push(server);
    const result = await call(server);
    await until("the colour question", () => result.received.includes("Do you have a color monitor"));
    result.socket.send("y");
    await waitFor(`the notice "${c.notice}"`, () => result.received.includes(c.notice), 20000);
    // A caller who keeps typing is still held to the minutes; an idle one is not typing. A
    // flooding one keeps keys of the largest message the server takes always in flight.
    const typing = c.keys ? setInterval(() => result.socket.send("x"), 5000) : null;
    const flooding = c.flood ? setInterval(() => {
      while (result.socket.readyState === WebSocket.OPEN && result.socket.bufferedAmount < 65536)
        result.socket.send("x".repeat(1024));
    }, 5) : null;
    try {
      await waitFor(`the call's last words "${c.last}"`, () => result.received.includes(c.last),
        MinuteAndMore);
      await until("the call to close", () => result.closed);
    } finally {
      if (typing) clearInterval(typing);
      if (flooding) clearInterval(flooding);
    }
    assert.deepEqual(result.closed, { code: 1000, reason: "The call has ended." });
    await waitFor("the call's end in the server's log",
      () => / 127\.0\.0\.1 call 1 ended: door ended, door exit status 0, after \d+ s\n/.test(server.log));
    const seconds = Number(/ call 1 ended: .* after (\d+) s\n/.exec(server.log)[1]);
    assert.ok(seconds >= 59 && seconds < 90, `the call lasted ${seconds} s`);
    assert.ok(server.log.includes(c.doorEnd), `the door's log: ${server.log}`);
  }
}

test("calls end by themselves", { concurrency: true }, async (t) => {
  await Promise.all(cases.map((c) => t.test(c.name, () => callEnds(c))));
});
