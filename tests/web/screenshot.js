// Makes docs/browser.png: the page in headless Chromium during the graphics phase, the
// dialogue above the plot and a left click's read-out on it. Run by hand after a change to
// the page: node tests/web/screenshot.js docs/browser.png (with GUDGEON_PAGE and
// GUDGEON_NATIVE_DIR set as ctest sets them).
'use strict';
const web = require('./lib');

web.main(async (context) => {
  const output = process.argv[2];
  if (!output) throw new Error('usage: screenshot.js OUTPUT.png');
  const browser = await web.launch(context);
  const page = await browser.newPage({ viewport: { width: 656, height: 552 } });
  await page.goto(`${web.fileUrl()}?rod=3&radius=1`);
  await web.waitForConsole(page, '[5 deg] ? ');
  await page.keyboard.type('7\n');
  await web.waitForPlot(page);
  const before = await web.canvasPixels(page);
  await page.mouse.click(...(await web.pagePoint(page, 452, 250)));
  await web.canvasChangedFrom(page, before);
  await page.screenshot({ path: output });
});
