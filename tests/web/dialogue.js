// The interactive run over a local static server: the dialogue typed at the page (with a
// Backspace and a refused increment) shows in #console as on a terminal, the plot on the
// canvas is the native program's PNG pixel for pixel, a left click shows the read-out and a
// right click hides the menu as the simulator draws them, Esc ends the run, and the report
// offered for download is the native program's, byte for byte. Nothing but the page's own
// files is requested, and they weigh at most 1 MiB.
'use strict';
const fs = require('fs');
const path = require('path');
const web = require('./lib');

// What a terminal shows: the piped output with each answer echoed after its prompt.
function echoed(stdout, answers) {
  let i = 0;
  return stdout.replace(/\? /g, () => `? ${answers[i++]}\n`);
}

web.main(async (context) => {
  const browser = await web.launch(context);
  const url = await web.serve(context);
  const page = await web.openPage(browser, url);
  const weights = [];
  page.on('response', async (response) => {
    const body = await response.body().catch(() => Buffer.alloc(0));
    weights.push(body.length);
  });
  await page.reload();

  await web.waitForConsole(page, 'Connecting rod length [2.4] ? ');
  await page.keyboard.type('3');
  await page.keyboard.press('Enter');
  await page.keyboard.type('12');
  await page.keyboard.press('Backspace');
  await web.waitForConsole(page, 'Crank radius [0.6] ? 1');
  await page.keyboard.press('Enter');
  await page.keyboard.type('0\n7\n');
  await web.waitForPlot(page);

  const native = web.runNative(['--headless'], { input: '3\n1\n0\n7\n', dir: path.join(context.scratch, 'n') });
  const upToPlot = native.stdout.slice(0, native.stdout.lastIndexOf('? ') + 2);
  web.expectEqual(await web.consoleText(page), echoed(upToPlot, ['3', '1', '0', '7']), 'the dialogue');

  const batch = path.join(context.scratch, 'batch');
  web.runNative(['--batch', '--rod=3', '--radius=1', '--step=7', '--png=plot.png'], { dir: batch });
  const plot = await web.canvasPixels(page);
  web.expectSameScreen(plot, web.decodePng(fs.readFileSync(path.join(batch, 'plot.png'))).rgb, 'the plot');

  const sim = 'answer 3\nanswer 1\nanswer 7\nclick left 400 300\nwait\npng clicked.png\n' +
              'click right 400 300\nwait\npng hidden.png\n';
  const simDir = path.join(context.scratch, 'sim');
  const clicked = web.simulatedScreen(sim, 'clicked.png', simDir);
  const hidden = web.simulatedScreen(sim, 'hidden.png', simDir);
  await page.mouse.click(...(await web.pagePoint(page, 400, 300)));
  web.expectSameScreen(await web.canvasChangedFrom(page, plot), clicked, 'after the left click');
  await page.mouse.click(...(await web.pagePoint(page, 400, 300)), { button: 'right' });
  web.expectSameScreen(await web.canvasChangedFrom(page, clicked), hidden, 'after the right click');

  await page.keyboard.press('Escape');
  await web.waitForEnd(page);
  web.expectEqual(await web.consoleText(page), echoed(native.stdout, ['3', '1', '0', '7']), 'the whole console');
  web.expectEqual(await page.evaluate(() => document.body.dataset.exitCode), '0', 'the exit code');
  web.expectEqual(JSON.stringify(await web.offered(page)), '["TOLM.OUT"]', 'the files offered');
  web.expectEqual(await web.download(page, 'TOLM.OUT'), fs.readFileSync(path.join(context.scratch, 'n', 'TOLM.OUT')), 'TOLM.OUT');
  web.expectEqual(await page.textContent('#files'), 'Your data is on: TOLM.OUT', 'where the data is');

  web.expectEqual(page.foreign().join('\n'), '', 'requests for other files');
  web.expectEqual(page.errors.join('\n'), '', 'page errors');
  const total = weights.reduce((a, b) => a + b, 0);
  if (total > 1024 * 1024) throw new Error(`the page loads ${total} bytes, more than 1 MiB`);
  console.log(`the page loaded ${total} bytes`);
});
