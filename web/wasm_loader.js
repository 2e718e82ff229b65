// The program's WebAssembly rides inside the page's one script, gzipped and in base64, so
// that the page asks for nothing but its own two files, from file:// as from any server.
// This runs first: the module compiles on the browser's own threads, as it inflates, while
// the rest of the script is parsed and run; the runtime takes it from here when it starts.
var gudgeonModule = WebAssembly.compileStreaming(
  fetch('data:application/octet-stream;base64,@GUDGEON_WASM@').then((response) =>
    new Response(response.body.pipeThrough(new DecompressionStream('gzip')),
                 {headers: {'Content-Type': 'application/wasm'}})));

var Module = {
  instantiateWasm(imports, receive) {
    gudgeonModule.then((module) => WebAssembly.instantiate(module, imports))
      .then((instance) => receive(instance))
      .catch((error) => console.error(`gudgeon: the program could not start: ${error}`));
    return {};
  },
};
