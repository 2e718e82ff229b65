// gudgeon.wasm.js: the program's WebAssembly rides inside this script, in base64, so that the
// page asks for nothing but its own files, from file:// as from any server. It runs before
// the runtime: the module compiles on the browser's own threads while the runtime is parsed
// and run, and the runtime takes it from here when it starts. (Gzipped, the script would be
// a third the size, but inflating on the page's thread costs the first picture more than
// reading the bytes does.)
var gudgeonModule = (() => {
  const packed = '@GUDGEON_WASM@';
  if (typeof Uint8Array.fromBase64 === 'function')
    return WebAssembly.compile(Uint8Array.fromBase64(packed));
  return fetch(`data:application/wasm;base64,${packed}`)
    .then((response) => response.arrayBuffer())
    .then((bytes) => WebAssembly.compile(bytes));
})();

var Module = {
  instantiateWasm(imports, receive) {
    gudgeonModule.then((module) => WebAssembly.instantiate(module, imports))
      .then((instance) => receive(instance))
      .catch((error) => console.error(`gudgeon: the program could not start: ${error}`));
    return {};
  },
};
