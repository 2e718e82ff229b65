// The query as the command line: a batch run with every option writes the native program's
// report and CSV byte for byte and a PNG of the same pixels, and says where the data is;
// values given skip their prompts and only the others are asked (Esc typed at one is part
// of the line, as on a terminal); a bad query shows the
// command line's complaint and usage in #console and runs nothing.
'use strict';
const fs = require('fs');
const path = require('path');
const web = require('./lib');

async function batchRun(browser, url, context) {
  const query = '?rod=3&radius=1&step=0.5&batch=1&csv=run.csv&rpm=3000&png=plot.png';
  const page = await web.openPage(browser, url + query);
  await web.waitForEnd(page);
  const dir = path.join(context.scratch, 'batch');
  const native = web.runNative(['--rod=3', '--radius=1', '--step=0.5', '--batch', '--csv=run.csv',
                                '--rpm=3000', '--png=plot.png'], { dir });
  web.expectEqual(await web.consoleText(page), web.asTerminalShows(native.stderr + native.stdout), 'the console');
  web.expectEqual(JSON.stringify(await web.offered(page)), '["TOLM.OUT","run.csv","plot.png"]', 'the files offered');
  web.expectEqual(await web.download(page, 'TOLM.OUT'), fs.readFileSync(path.join(dir, 'TOLM.OUT')), 'TOLM.OUT');
  const csv = await web.download(page, 'run.csv');
  const nativeCsv = fs.readFileSync(path.join(dir, 'run.csv'));
  // With the program's own sine, cosine and arcsine, and the derivatives in the x87 format
  // (in software in the page), the CSV is the same bytes.
  if (process.env.GUDGEON_SAME_TRIG === '1')
    web.expectEqual(csv, nativeCsv, 'run.csv');
  else
    web.expectCloseCsv(csv.toString(), nativeCsv.toString(), 'run.csv');
  // Our own encoder writes the PNG (no libpng in the page): the same pixels, other bytes.
  web.expectSameScreen(web.decodePng(await web.download(page, 'plot.png')).rgb,
                       web.decodePng(fs.readFileSync(path.join(dir, 'plot.png'))).rgb, 'plot.png');
  web.expectEqual(await page.evaluate(() => gudgeonScreen.firstFrameShown), false, 'a plot shown in batch');
  web.expectEqual(page.foreign().join('\n'), '', 'requests for other files');
  web.expectEqual(page.errors.join('\n'), '', 'page errors');
  await page.close();
}

async function givenValuesSkipTheirPrompts(browser, url, context) {
  const page = await web.openPage(browser, `${url}?rod=3&radius=1`);
  await web.waitForConsole(page, '[5 deg] ? ');
  // At a prompt Esc is a character of the line, echoed as ^[, as a terminal takes it.
  await page.keyboard.press('Escape');
  await page.keyboard.type('7');
  await web.waitForConsole(page, '[5 deg] ? ^[7');
  await page.keyboard.press('Enter');
  // Not a number: refused, and asked again.
  await web.waitForConsole(page, 'not a number: "\\x1b7"\nAngular increment [5 deg] ? ');
  await page.keyboard.type('7');
  await page.keyboard.press('Enter');
  await web.waitForPlot(page);
  await page.keyboard.press('Escape');
  await web.waitForEnd(page);
  const native = web.runNative(['--rod=3', '--radius=1', '--headless'],
                               { input: '\x1b7\n7\n', dir: path.join(context.scratch, 'given') });
  // The page echoes what is typed, as a terminal does; the piped program does not.
  const asked = native.stdout.split('[5 deg] ? ');
  web.expectEqual(asked.length, 3, 'the step asked twice by the native program');
  web.expectEqual(await web.consoleText(page),
                  `${asked[0]}[5 deg] ? ^[7\n${asked[1]}[5 deg] ? 7\n${asked[2]}`, 'the console');
  web.expectEqual(await web.download(page, 'TOLM.OUT'),
                  fs.readFileSync(path.join(context.scratch, 'given', 'TOLM.OUT')), 'TOLM.OUT');
  await page.close();
}

async function badQueries(browser, url, context) {
  const usage = web.runNative(['--help'], { dir: context.scratch }).stdout;
  const cases = [
    ['?rod=abc', ['--rod=abc']],
    ['?step=0', ['--step=0']],
    ['?rod=', ['--rod=']],
    ['?radius=1e400', ['--radius=1e400']],
    ['?rpm=3000', ['--rpm=3000']],
    ['?csv=TOLM.OUT', ['--csv=TOLM.OUT']],
    ['?batch=2', ['--batch=2']],
    ['?frobnicate=1', ['--frobnicate=1']],
  ];
  const page = await browser.newPage();
  for (const [query, args] of cases) {
    await page.goto(url + query);
    await web.waitForEnd(page);
    const native = web.runNative(args, { dir: path.join(context.scratch, 'bad') });
    web.expectEqual(native.code, 2, `the native program's exit code for ${args}`);
    const complaint = native.stderr.split('\n')[0];
    web.expectEqual(await web.consoleText(page), `${complaint}\n\n${usage}`, `the console for ${query}`);
    web.expectEqual(await page.evaluate(() => document.body.dataset.exitCode), '2', `the exit code for ${query}`);
    web.expectEqual(JSON.stringify(await web.offered(page)), '[]', `files offered for ${query}`);
    web.expectEqual(await page.evaluate(() => gudgeonScreen.firstFrameShown), false, `a plot for ${query}`);
  }
  await page.close();
}

web.main(async (context) => {
  const browser = await web.launch(context);
  const url = await web.serve(context);
  const part = process.argv[2];
  if (part === 'batch') await batchRun(browser, url, context);
  else if (part === 'given') await givenValuesSkipTheirPrompts(browser, url, context);
  else if (part === 'bad') await badQueries(browser, url, context);
  else throw new Error(`usage: query.js batch|given|bad`);
});
