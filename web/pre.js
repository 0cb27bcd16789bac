// Runs before the program: its working folder, beside its data as in a native build's stage.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdirTree('/emberlab/bin');
  FS.chdir('/emberlab/bin');
});
