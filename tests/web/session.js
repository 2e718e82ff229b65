// The page opened from file://: the defaults taken with Enter alone, the menu's first line
// clicked to leave; then "Run again" in the same tab, ended with both buttons, and a reload
// that starts afresh. Each run offers the native program's report, byte for byte.
'use strict';
const fs = require('fs');
const path = require('path');
const web = require('./lib');

async function answerDefaults(page) {
  for (const prompt of ['[2.4] ? ', '[0.6] ? ', '[5 deg] ? ']) {
    await web.waitForConsole(page, prompt);
    await page.keyboard.press('Enter');
  }
}

web.main(async (context) => {
  const browser = await web.launch(context);
  const page = await web.openPage(browser, web.fileUrl());
  const dir = path.join(context.scratch, 'native');
  const native = web.runNative(['--headless'], { input: '\n\n\n', dir });
  const report = fs.readFileSync(path.join(dir, 'TOLM.OUT'));
  const transcript = native.stdout.replace(/\? /g, '? \n');

  await answerDefaults(page);
  await web.waitForPlot(page);
  web.runNative(['--batch', '--png=plot.png'], { dir: path.join(context.scratch, 'batch') });
  web.expectSameScreen(await web.canvasPixels(page),
                       web.decodePng(fs.readFileSync(path.join(context.scratch, 'batch', 'plot.png'))).rgb,
                       'the default plot');
  // The menu's first line, "Exit (RL or Esc)", at the top left.
  await page.mouse.click(...(await web.pagePoint(page, 20, 7)));
  await web.waitForEnd(page);
  web.expectEqual(await web.consoleText(page), transcript, 'the first run');
  web.expectEqual(await web.download(page, 'TOLM.OUT'), report, 'the first report');

  await page.click('#again');
  await answerDefaults(page);
  await web.waitForPlot(page);
  const [x, y] = await web.pagePoint(page, 300, 300);
  await page.mouse.move(x, y);
  await page.mouse.down({ button: 'left' });
  await page.mouse.down({ button: 'right' });
  await page.mouse.up({ button: 'left' });
  await page.mouse.up({ button: 'right' });
  await web.waitForEnd(page);
  web.expectEqual(await web.consoleText(page), transcript, 'the second run');
  web.expectEqual(await page.evaluate(() => document.body.dataset.exitCode), '0', 'the exit code');
  web.expectEqual(await web.download(page, 'TOLM.OUT'), report, 'the second report');

  await page.reload();
  await answerDefaults(page);
  await web.waitForPlot(page);
  await page.keyboard.press('Escape');
  await web.waitForEnd(page);
  web.expectEqual(await web.consoleText(page), transcript, 'the run after the reload');
  web.expectEqual(await web.download(page, 'TOLM.OUT'), report, 'the report after the reload');
  web.expectEqual(page.foreign().join('\n'), '', 'requests for other files');
  web.expectEqual(page.errors.join('\n'), '', 'page errors');
});
