// The page around the program: starts a run with the page's query as its command line,
// and when it ends offers each file written for download with its exact bytes, says where
// the data is, and offers to run again in the same page.
var gudgeonPage = {
  links: [],

  start() {
    gudgeonConsole.attach(document.getElementById('console'));
    gudgeonScreen.attach(document.getElementById('screen'));
    document.getElementById('again').addEventListener('click', (event) => {
      event.currentTarget.blur();  // keys go to the next run's prompts, not to the button
      this.run();
    });
    this.run();
  },

  async run() {
    const files = document.getElementById('files');
    for (const url of this.links) URL.revokeObjectURL(url);
    this.links = [];
    files.replaceChildren();
    document.getElementById('again').hidden = true;
    document.body.dataset.state = 'running';
    delete document.body.dataset.exitCode;
    gudgeonScreen.reset();
    performance.mark('gudgeon-run-start');
    const code = await Module.ccall('gudgeon_run', 'number', ['string'], [location.search],
                                    {async: true});
    performance.mark('gudgeon-run-end');
    gudgeonConsole.finish();
    gudgeonScreen.setGraphics(false);
    if (files.childElementCount > 0) files.prepend('Your data is on: ');
    document.body.dataset.exitCode = String(code);
    document.body.dataset.state = 'done';
    document.getElementById('again').hidden = false;
  },

  offer(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    this.links.push(url);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.textContent = name;
    const files = document.getElementById('files');
    if (files.childElementCount > 0) files.append(' ');
    files.append(link);
  },
};

Module.onRuntimeInitialized = () => gudgeonPage.start();
