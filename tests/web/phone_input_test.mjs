// kestrova-web's page and a phone's keyboard, in Debian's chromium with device emulation: the
// terminal's field is large enough that iOS does not zoom, the screen and the key bar stay in
// the part of the window a soft keyboard leaves, and an Android keyboard that composes words
// (the composition left open while typing) still delivers each letter as it is typed.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  requireTool, startServer, waitFor, waitForScreen, keyShowingDoor, bytesShown, bytesUntilQ,
  setUpBrowserTests,
} from "./web_lib.mjs";

const { KnownDevices } = requireTool("puppeteer-core");

let work;
let server;
let browser;
setUpBrowserTests("kestrova-web-phone", (made) => ({ work, server, browser } = made));

const PhoneOnItsSide = KnownDevices["iPhone 13 landscape"].viewport;  // 844 x 390
const Phone = KnownDevices["iPhone 13"].viewport;                     // 390 x 844

test("the terminal's field is 16 px or more, so that iOS does not zoom the page", async () => {
  const page = await browser.newPage();
  try {
    await page.setViewport(Phone);
    await page.goto(`${server.url}/`);
    await waitForScreen(page, "Do you have a color monitor");
    await page.tap(".xterm-screen");
    const size = await page.$eval(".xterm-helper-textarea", (field) => getComputedStyle(field).fontSize);
    assert.ok(parseFloat(size) >= 16, size);
  } finally {
    await page.close();
  }
});

// Headless chromium has no soft keyboard: the page's visualViewport stands in for one, shortened
// by `window.keyboardHeight` as a phone's is while its keyboard is up.
const withSoftKeyboard = () => {
  const seen = new EventTarget();
  window.keyboardHeight = 0;
  Object.defineProperties(seen, {
    width: { get: () => window.innerWidth },
    height: { get: () => window.innerHeight - window.keyboardHeight },
    offsetTop: { get: () => 0 },
    offsetLeft: { get: () => 0 },
    scale: { get: () => 1 },
  });
  Object.defineProperty(window, "visualViewport", { get: () => seen });
};

const placed = (page) => page.evaluate(() => {
  const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
  return { screen: box(".xterm-screen"), keys: box("#keys"), font: window.kestrovaTerminal.options.fontSize };
});

for (const [name, viewport, keyboard] of [["on its side", PhoneOnItsSide, 190], ["upright", Phone, 400]]) {
  test(`with the soft keyboard up on a phone ${name}, the whole screen and the key bar stay in sight`,
    async () => {
      const page = await browser.newPage();
      try {
        await page.evaluateOnNewDocument(withSoftKeyboard);
        await page.setViewport(viewport);
        await page.goto(`${server.url}/`);
        await waitForScreen(page, "Do you have a color monitor");
        await waitFor("the page's font", () => page.evaluate(() => document.body.classList.contains("web-font")));
        const before = await placed(page);
        await page.evaluate((height) => {
          window.keyboardHeight = height;
          window.visualViewport.dispatchEvent(new Event("resize"));
        }, keyboard);
        const seenHeight = viewport.height - keyboard;
        const up = await waitFor("the screen fitted above the keyboard", async () => {
          const now = await placed(page);
          return now.screen.bottom <= seenHeight && now.keys.bottom <= seenHeight ? now : null;
        });
        assert.ok(up.screen.top >= 0 && up.keys.top >= 0, JSON.stringify(up));
        assert.ok(up.font <= before.font, `font ${up.font}, was ${before.font}`);
        // The keyboard goes: the screen takes the whole window again.
        await page.evaluate(() => {
          window.keyboardHeight = 0;
          window.visualViewport.dispatchEvent(new Event("resize"));
        });
        await waitFor("the screen fitted to the window again", async () => (await placed(page)).font === before.font);
      } finally {
        await page.close();
      }
    });
}

test("an Android keyboard that keeps its composition open delivers each letter as it is typed",
  async () => {
    const keysServer = await startServer(work, ["--kestrova", keyShowingDoor(work)]);
    const page = await browser.newPage();
    try {
      await page.setViewport(PhoneOnItsSide);
      await page.goto(`${keysServer.url}/`);
      await waitForScreen(page, "ready");
      await page.tap(".xterm-screen");
      const session = await page.createCDPSession();
      // Each letter as Gboard sends it: a key of code 229, the composition grown by the
      // letter (compositionstart or compositionupdate, an input of insertCompositionText), the
      // key's release; the composition stays open.
      const composingKey = async (word) => {
        await session.send("Input.dispatchKeyEvent",
          { type: "rawKeyDown", windowsVirtualKeyCode: 229, key: "Unidentified" });
        await session.send("Input.imeSetComposition",
          { text: word, selectionStart: word.length, selectionEnd: word.length });
        await session.send("Input.dispatchKeyEvent",
          { type: "keyUp", windowsVirtualKeyCode: 229, key: "Unidentified" });
      };
      const sent = [];
      for (const [word, byte] of [["y", "79"], ["ye", "65"], ["yes", "73"]]) {
        await composingKey(word);
        sent.push(byte);
        await waitFor(`${word}'s last letter at the door`, async () => (await bytesShown(page)) === sent.join(" "));
      }
      // The space ends the word: its letters are not sent again.
      await session.send("Input.insertText", { text: "yes " });
      await page.keyboard.press("q");
      assert.equal(await bytesUntilQ(page), "79 65 73 20 71");
      assert.equal(await page.$eval(".xterm-helper-textarea", (field) => field.value), "");
    } finally {
      await page.close();
      await keysServer.stop();
    }
  });
