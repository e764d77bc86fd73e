// kestrova-web's page with the screen-reader switch on, in Debian's chromium: what the page
// tells a screen reader (each changed row apart, no frames, not the clock's seconds), and text
// that comes without key events (dictation, a tapped suggestion) typed to the door once, the
// terminal's field keeping none of it.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  startServer, waitFor, screenRows, waitForScreen, keyShowingDoor, bytesUntilQ, setUpBrowserTests,
  Desktop,
} from "./web_lib.mjs";

let work;
let server;
let browser;
setUpBrowserTests("kestrova-web-reader", (made) => ({ work, server, browser } = made));

// A page of `url` with the screen-reader switch as asked, every telling of the page's live
// region recorded (each as the list of its lines).
async function openPage(url, readerOn) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(Desktop);
  await page.goto(url);
  if (readerOn) await page.click("#reader");
  await page.evaluate(() => {
    window.told = [];
    const region = document.getElementById("spoken");
    new MutationObserver(() => window.told.push(
      [...region.children].map((line) => line.textContent))).observe(region, { childList: true });
  });
  return { context, page };
}

const told = (page) => page.evaluate(() => window.told.map((lines) => lines.map((line) =>
  line.replace(/\d\d:\d\d:\d\d[ap]m/g, "##:##:##xm").replace(/\d\d\/\d\d\/\d\d/g, "##/##/##"))));
const forget = (page) => page.evaluate(() => { window.told = []; });

// Waits for a telling with a line that holds this text; returns it.
const tellingWith = (page, text) => waitFor(`"${text}" told`, async () =>
  (await told(page)).find((lines) => lines.some((line) => line.includes(text))));

const MoreHomes = "More homes for sale can be found in the file section of this board.";

test("each changed row is told apart, without frames, and the clock's seconds are not told",
  async () => {
    const { context, page } = await openPage(`${server.url}/`, true);
    try {
      await waitForScreen(page, "Do you have a color monitor");
      await page.focus(".xterm-helper-textarea");
      for (const [key, screen] of [["y", "Press Any Key To Continue"], ["x", "Security Level"]]) {
        await page.keyboard.press(key);
        await waitForScreen(page, screen);
      }
      await tellingWith(page, "Security Level");
      await forget(page);
      await page.keyboard.press("x");
      const menu = await tellingWith(page, "(Press T to toggle between command sets)");
      assert.deepEqual(menu, [
        "Database Homes Date Description Of Database ##:##:##xm",
        "------------ ----- -------- -----------------------------------------------",
        "ONE.HMS 1 ##/##/##->One home",
        "WEB.HMS 21 ##/##/## Homes of the web test",
        ...Array(13).fill(MoreHomes),
        "Press <U>p <D>own to select database, ENTER to use, or Go <B>ack to the BBS",
        "(Press T to toggle between command sets)",
        "This database requested by Second Operator",
      ]);

      // The clock goes on: three new seconds on the screen, and nothing told.
      await forget(page);
      const clock = async () => (await screenRows(page))[1].match(/\d\d:\d\d:\d\d[ap]m/)[0];
      for (let tick = 0, last = await clock(); tick < 3; tick++) {
        last = await waitFor("the clock's next second", async () => {
          const now = await clock();
          return now !== last ? now : null;
        });
      }
      assert.deepEqual(await told(page), []);

      // A move of the highlight: the two rows it changed and the line under them.
      await page.keyboard.press("d");
      assert.deepEqual(await tellingWith(page, "This database requested by Web Operator"), [
        "ONE.HMS 1 ##/##/## One home",
        "WEB.HMS 21 ##/##/##->Homes of the web test",
        "This database requested by Web Operator",
      ]);
      // xterm.js's own live region, which would string every character together, is silent.
      assert.equal(await page.$eval(".xterm .live-region", (region) =>
        `${region.getAttribute("aria-live")} ${region.getAttribute("aria-hidden")}`), "off true");
    } finally {
      await context.close();
    }
  });

test("with the switch off nothing is told", async () => {
  const { context, page } = await openPage(`${server.url}/`, false);
  try {
    await waitForScreen(page, "Do you have a color monitor");
    await page.focus(".xterm-helper-textarea");
    await page.keyboard.press("y");
    await waitForScreen(page, "Press Any Key To Continue");
    assert.deepEqual(await told(page), []);
  } finally {
    await context.close();
  }
});

for (const readerOn of [true, false]) {
  test(`text without key events reaches the door once, the field keeps none (switch ${readerOn ? "on" : "off"})`,
    async () => {
      const textServer = await startServer(work, ["--kestrova", keyShowingDoor(work)]);
      const { context, page } = await openPage(`${textServer.url}/`, readerOn);
      try {
        await waitForScreen(page, "ready");
        await page.focus(".xterm-helper-textarea");
        await page.keyboard.press("a");                 // a key of the keyboard
        await page.keyboard.sendCharacter("b");         // dictation: an insertText, no key events
        await page.$eval(".xterm-helper-textarea", (field) => field.dispatchEvent(
          new InputEvent("input", { inputType: "insertReplacementText", data: "c", bubbles: true })));
        await page.keyboard.sendCharacter("de");        // a tapped suggestion of two letters
        await page.keyboard.press("q");
        assert.equal(await bytesUntilQ(page), "61 62 63 64 65 71");
        assert.equal(await page.$eval(".xterm-helper-textarea", (field) => field.value), "");
      } finally {
        await context.close();
        await textServer.stop();
      }
    });
}
