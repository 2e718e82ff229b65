// node web/pack_page.js SHELL LOADER GLUE WASM OUT_DIR: the page as it is served, two
// files: OUT_DIR/gudgeon.html (SHELL with the script tag in place of {{{ SCRIPT }}}) and
// OUT_DIR/gudgeon.js (LOADER with WASM in base64 inside it, then the runtime GLUE). Each is
// written whole or not at all.
'use strict';
const fs = require('fs');
const path = require('path');

function writeWhole(name, text) {
  const temporary = path.join(path.dirname(name), `.${path.basename(name)}.tmp`);
  fs.writeFileSync(temporary, text);
  fs.renameSync(temporary, name);
}

const [shell, loader, glue, wasm, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node pack_page.js SHELL LOADER GLUE WASM OUT_DIR');
  process.exit(2);
}
const marker = '@GUDGEON_WASM@';
const loaderText = fs.readFileSync(loader, 'utf8');
if (!loaderText.includes(marker)) throw new Error(`${loader}: no ${marker}`);
const shellText = fs.readFileSync(shell, 'utf8');
if (!shellText.includes('{{{ SCRIPT }}}')) throw new Error(`${shell}: no {{{ SCRIPT }}}`);
const packed = fs.readFileSync(wasm).toString('base64');
writeWhole(path.join(outDir, 'gudgeon.js'),
           `${loaderText.replace(marker, packed)}\n${fs.readFileSync(glue, 'utf8')}`);
writeWhole(path.join(outDir, 'gudgeon.html'),
           shellText.replace('{{{ SCRIPT }}}', '<script src="gudgeon.js"></script>'));
