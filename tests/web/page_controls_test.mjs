// kestrova-web's page for a keyboard user, in Debian's chromium: Tab leaves the screen for the
// page's buttons and Shift+Tab comes back (and the page says so), the focus goes to Call again
// when a call ends, the title says how the call is, and the "Brighter colours" switch raises
// the door's dark colours to a contrast of 4.5:1 and is remembered.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  waitFor, waitForScreen, setUpBrowserTests, Desktop,
} from "./web_lib.mjs";

let work;
let server;
let browser;
setUpBrowserTests("kestrova-web-controls", (made) => ({ work, server, browser } = made));

// A page in a browser context of its own (its own storage), every title it has had recorded.
async function openPage() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(Desktop);
  await page.evaluateOnNewDocument(() => {
    window.titlesSeen = [];
    const note = () => {
      if (document.title && window.titlesSeen.at(-1) !== document.title) window.titlesSeen.push(document.title);
    };
    // From the page's first node on: the title as the page is parsed, and each change of it.
    new MutationObserver(note).observe(document, { subtree: true, childList: true, characterData: true });
  });
  await page.goto(`${server.url}/`);
  await waitForScreen(page, "Do you have a color monitor");
  return { context, page };
}

// The focused element: its id, or the terminal's field.
const focused = (page) => page.evaluate(() => {
  const active = document.activeElement;
  return active.classList.contains("xterm-helper-textarea") ? "the screen" : `#${active.id}`;
});

test("Tab leaves the screen for the page's buttons and Shift+Tab comes back, as the page says",
  async () => {
    const { context, page } = await openPage();
    try {
      await page.focus(".xterm-helper-textarea");
      const steps = [
        { key: "Tab", focus: "#reader" },
        { key: "Tab", focus: "#brighter" },
        { key: "Shift+Tab", focus: "#reader" },
        { key: "Shift+Tab", focus: "the screen" },
      ];
      for (const { key, focus } of steps) {
        if (key === "Shift+Tab") {
          await page.keyboard.down("Shift");
          await page.keyboard.press("Tab");
          await page.keyboard.up("Shift");
        } else {
          await page.keyboard.press(key);
        }
        assert.equal(await focused(page), focus, `after ${key}`);
      }
      // Back on the screen, the keys go to the door.
      await page.keyboard.press("y");
      await waitForScreen(page, "Kestrova Version 2.11");

      // How: on the line under the screen, and as the terminal field's description.
      assert.equal(await page.$eval("#status", (element) => element.textContent),
        "Connected. The keys: arrows, ESC, ENTER and the letters; Tab goes to the buttons.");
      const session = await page.createCDPSession();
      const { node } = await session.send("DOM.getDocument").then(({ root }) =>
        session.send("DOM.querySelector", { nodeId: root.nodeId, selector: ".xterm-helper-textarea" }))
        .then(({ nodeId }) => session.send("Accessibility.getPartialAXTree", { nodeId, fetchRelatives: false }))
        .then(({ nodes }) => ({ node: nodes[0] }));
      assert.equal(node.description?.value,
        "Tab leaves the screen for the buttons below it; Shift+Tab comes back.");
    } finally {
      await context.close();
    }
  });

test("the title says how the call is, and when it ends the focus is on Call again", async () => {
  const { context, page } = await openPage();
  try {
    await page.focus(".xterm-helper-textarea");
    for (const [key, screen] of [["y", "Kestrova Version 2.11"], ["x", "Security Level"],
      ["x", "Description Of Database"]]) {
      await page.keyboard.press(key);
      await waitForScreen(page, screen);
    }
    assert.equal(await page.title(), "Kestrova — connected");
    await page.keyboard.press("b");  // back to the board: the door ends the call
    await waitFor("the call to end", () => page.$eval("#again", (element) => !element.hidden));
    assert.equal(await focused(page), "#call-again");
    assert.deepEqual(await page.evaluate(() => window.titlesSeen),
      ["Kestrova — calling", "Kestrova — connected", "Kestrova — call ended"]);
    // ENTER on the focused button calls again.
    await page.keyboard.press("Enter");
    await waitForScreen(page, "Do you have a color monitor");
    await waitFor("the new call", async () => (await page.title()) === "Kestrova — connected");
  } finally {
    await context.close();
  }
});

// Each colour of text on the screen with the lowest contrast any of its characters has there
// (the WCAG ratio, against the cell's background: black where none is set).
const textContrasts = (page) => page.evaluate(() => {
  const luminance = (colour) => {
    const [r, g, b] = colour.match(/\d+/g).slice(0, 3).map((n) => {
      const c = Number(n) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrasts = {};
  for (const span of document.querySelectorAll(".xterm-rows span")) {
    if (!span.textContent.trim()) continue;
    const style = getComputedStyle(span);
    const background = style.backgroundColor === "rgba(0, 0, 0, 0)" ? "rgb(0, 0, 0)" : style.backgroundColor;
    const [a, b] = [luminance(style.color), luminance(background)].sort((x, y) => y - x);
    const ratio = Math.round(((a + 0.05) / (b + 0.05)) * 100) / 100;
    contrasts[style.color] = Math.min(contrasts[style.color] ?? Infinity, ratio);
  }
  return contrasts;
});

const switchState = (page) => page.$eval("#brighter", (button) =>
  `${button.getAttribute("aria-pressed")} ${button.textContent}`);

// The opening screen, drawn whole (its last line, in grey, is drawn after the coloured ones).
async function toOpeningScreen(page) {
  await page.focus(".xterm-helper-textarea");
  await page.keyboard.press("y");
  await waitForScreen(page, "Press Any Key To Continue");
  await waitFor("the screen's three colours", async () =>
    Object.keys(await textContrasts(page)).length === 3);
}

test("Brighter colours raises the door's dark blue and red to 4.5:1, and is remembered",
  async () => {
    const { context, page } = await openPage();
    try {
      assert.equal(await switchState(page), "false Brighter colours off");
      await toOpeningScreen(page);
      // Off: the PC's own colours, the dark red and blue below 4.5:1 on black.
      assert.deepEqual(await textContrasts(page), {
        "rgb(170, 0, 0)": 2.71, "rgb(0, 0, 170)": 1.58, "rgb(170, 170, 170)": 9.04,
      });

      await page.click("#brighter");
      assert.equal(await switchState(page), "true Brighter colours on");
      assert.equal(await focused(page), "the screen");
      const brighter = await waitFor("the colours to be raised", async () => {
        const contrasts = await textContrasts(page);
        return Object.values(contrasts).every((ratio) => ratio >= 4.5) ? contrasts : null;
      });
      assert.equal(Object.keys(brighter).length, 3);
      assert.equal(brighter["rgb(170, 170, 170)"], 9.04);

      await page.reload();
      await waitForScreen(page, "Do you have a color monitor");
      assert.equal(await switchState(page), "true Brighter colours on");
      await toOpeningScreen(page);
      assert.ok(Object.values(await textContrasts(page)).every((ratio) => ratio >= 4.5));

      await page.click("#brighter");
      assert.equal(await switchState(page), "false Brighter colours off");
      await page.reload();
      await waitForScreen(page, "Do you have a color monitor");
      assert.equal(await switchState(page), "false Brighter colours off");
    } finally {
      await context.close();
    }
  });
