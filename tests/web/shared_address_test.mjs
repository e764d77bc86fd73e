// Callers behind one address (a home, an office, a mobile carrier), in Debian's chromium: phones
// that load the page and call at once all get in; one past --max-per-address is told in words
// a caller understands.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import {
  requireTool, startServer, waitFor, waitForScreen, setUpBrowserTests,
} from "./web_lib.mjs";

const { KnownDevices } = requireTool("puppeteer-core");
const Phone = KnownDevices["iPhone 13 landscape"].viewport;

let work;
let browser;
const servers = [];

after(async () => {
  for (const server of servers) await server.stop();
});
setUpBrowserTests("kestrova-web-shared-address", (made) => ({ work, browser } = made), { server: false });

async function serve(extra = []) {
  const server = await startServer(work, extra);
  servers.push(server);
  return server;
}

// A phone of its own: a browser context with its own connections and cache, as another device.
async function newPhone() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(Phone);
  return { context, page };
}

const statusText = (page) => page.$eval("#status", (element) => element.textContent);

const Crowds = [
  { phones: 4, extra: [] },
  { phones: 6, extra: ["--max-per-address", "6"] },
];

for (const { phones, extra } of Crowds) {
  test(`${phones} phones behind one address load the page and call at once (${extra.join(" ") ||
    "default limits"})`, async () => {
    const server = await serve(extra);
    const crowd = await Promise.all(Array.from({ length: phones }, newPhone));
    try {
      await Promise.all(crowd.map(({ page }) => page.goto(`${server.url}/`)));
      await Promise.all(crowd.map(({ page }) => waitForScreen(page, "Do you have a color monitor")));
      for (const { page } of crowd) assert.equal(await statusText(page), "Connected. Tap the screen to type.");
      assert.doesNotMatch(server.log, /refused/);
    } finally {
      for (const { context } of crowd) await context.close();
    }
  });
}

test("a call past --max-per-address is told the network has too many calls", async () => {
  const server = await serve(["--max-per-address", "1"]);
  const first = await newPhone();
  const second = await newPhone();
  try {
    // The second phone has the page (served while the address had its place free), but its
    // script, which calls, comes only once the first phone's call has taken that place.
    let releaseScript;
    const firstCalled = new Promise((resolve) => { releaseScript = resolve; });
    await second.page.setRequestInterception(true);
    let scriptAsked = false;
    second.page.on("request", (request) => {
      if (new URL(request.url()).pathname !== "/kestrova-web.js") return request.continue();
      scriptAsked = true;
      return firstCalled.then(() => request.continue());
    });
    const secondLoads = second.page.goto(`${server.url}/`);
    await waitFor("the second phone's page", () => scriptAsked);
    await first.page.goto(`${server.url}/`);
    await waitForScreen(first.page, "Do you have a color monitor");
    releaseScript();
    await secondLoads;
    await waitFor("the second phone's call to end",
      () => second.page.$eval("#again", (element) => !element.hidden));
    assert.equal(await statusText(second.page), "Too many calls from your network at the moment; " +
      "try again in a minute. To call again, reload this page or press Call again.");
    assert.match(server.log, /127\.0\.0\.1 call refused: Too many calls from your address\.\n/);
  } finally {
    await first.context.close();
    await second.context.close();
  }
});
