// Pictures of an exported web page for the documentation: the full view and the view zoomed into
// the cell at the middle of the picture with its label showing.
//
//   node screenshots.mjs NODE_MODULES_PARENT PAGE_DIR OUT_DIR
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [modulesParent, page, out] = process.argv.slice(2);
const puppeteer = createRequire(path.join(path.resolve(modulesParent), "package.json"))("puppeteer-core");
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: [...(process.getuid() === 0 ? ["--no-sandbox"] : []), "--disable-gpu", "--hide-scrollbars"],
});
const tab = await browser.newPage();
await tab.setViewport({ width: 1200, height: 800, deviceScaleFactor: 1 });
await tab.goto(pathToFileURL(path.join(page, "index.html")).href);
const settled = async () => {
  await tab.waitForFunction(() => viewer.world.getItemCount() > 0 && viewer.world.getItemAt(0).getFullyLoaded(),
    { timeout: 60000, polling: 100 });
  await tab.evaluate(() => new Promise((r) => setTimeout(r, 300)));
};
await settled();
fs.writeFileSync(path.join(out, "web-page-full.png"), await tab.screenshot({ type: "png" }));
const rect = await tab.evaluate(() => {
  const c = cellAt(Math.floor(width * 0.55), Math.floor(height * 0.45));
  viewer.viewport.fitBounds(viewer.viewport.imageToViewportRectangle(c[0] - 3 * c[2], c[1] - 2 * c[3], 7 * c[2], 5 * c[3]), true);
  return c;
});
await settled();
const at = await tab.evaluate((c) => {
  const r = viewer.viewport.viewportToViewerElementRectangle(viewer.viewport.imageToViewportRectangle(c[0], c[1], c[2], c[3]));
  return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
}, rect);
await tab.mouse.move(at.x - 5, at.y - 5);
await tab.mouse.move(at.x, at.y, { steps: 3 });
fs.writeFileSync(path.join(out, "web-page-cell.png"), await tab.screenshot({ type: "png" }));
await browser.close();
