// How the page starts, from file:// and from a static server, in a browser with and without
// Uint8Array.fromBase64 (the module's bytes then come through a data: URL): the first frame
// it marks already holds the whole plot, the native program's PNG pixel for pixel; it asks
// for nothing but its own files, which weigh at most 1 MiB together; and nothing fails.
'use strict';
const fs = require('fs');
const path = require('path');
const web = require('./lib');

// In the page, before its scripts: the canvas as it is at the moment the first frame is
// marked, kept as RGB bytes in latin1 for the test to read.
function watchFirstFrame(withoutFromBase64) {
  if (withoutFromBase64) delete Uint8Array.fromBase64;
  const mark = performance.mark.bind(performance);
  performance.mark = (name, ...rest) => {
    if (name === 'gudgeon-first-frame' && window.firstFrame === undefined) {
      const canvas = document.getElementById('screen');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let text = '';
      for (let i = 0; i < data.length; i += 4)
        text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
      window.firstFrame = text;
    }
    return mark(name, ...rest);
  };
}

web.main(async (context) => {
  const browser = await web.launch(context);
  const query = '?rod=3&radius=1&step=2';
  const dir = path.join(context.scratch, 'native');
  web.runNative(['--rod=3', '--radius=1', '--step=2', '--batch', '--png=plot.png'], { dir });
  const expected = web.decodePng(fs.readFileSync(path.join(dir, 'plot.png'))).rgb;
  const served = await web.serve(context);
  const cases = [
    ['file://', web.fileUrl(), false],
    ['file://, no Uint8Array.fromBase64', web.fileUrl(), true],
    ['a static server', served, false],
    ['a static server, no Uint8Array.fromBase64', served, true],
  ];
  for (const [where, url, withoutFromBase64] of cases) {
    const page = await web.openPage(browser, url + query, { init: watchFirstFrame, arg: withoutFromBase64 });
    await web.waitForPlot(page);
    const first = Buffer.from(await page.evaluate(() => window.firstFrame), 'latin1');
    web.expectSameScreen(first, expected, `${where}: the canvas when the first frame is marked`);
    await page.keyboard.press('Escape');
    await web.waitForEnd(page);
    web.expectEqual(page.foreign().join('\n'), '', `${where}: requests for other files`);
    web.expectEqual(page.errors.join('\n'), '', `${where}: page errors`);
    // Served, each file's size is known to the page (from disk it is not).
    const bytes = await page.evaluate(() => [...performance.getEntriesByType('navigation'),
      ...performance.getEntriesByType('resource')].reduce((sum, entry) => sum + entry.decodedBodySize, 0));
    if (!url.startsWith('file:') && (bytes === 0 || bytes > 1048576))
      throw new Error(`${where}: the page's files weigh ${bytes} bytes, not 1 to 1048576`);
    await page.close();
  }
});
