// The page around the program: where its debug output goes, what it says while loading, and
// how it reports the end of the run. window.ember holds the same facts for a test to read.
(function() {
  var status = document.getElementById('status');
  var output = document.getElementById('output');
  var ember = window.ember = {output: [], exitStatus: null, files: [], frames: 0};
  function write(text) {
    ember.output.push(text);
    output.textContent += text + '\n';
  }
  window.Module = {
    canvas: document.getElementById('canvas'),
    print: write,
    printErr: write,
    setStatus: function(text) {
      if (ember.exitStatus === null) status.textContent = text || 'Running';
    },
    monitorRunDependencies: function(left) {
      if (left > 0) status.textContent = 'Loading the data…';
    },
    onRuntimeInitialized: function() {
      status.textContent = 'Running';
      document.getElementById('canvas').focus();
    },
    onExit: function(code) {
      ember.exitStatus = code;
      status.textContent = 'The demo has ended (status ' + code + '). Reload the page to run it again.';
    },
    onAbort: function(what) {
      ember.exitStatus = 'abort';
      status.textContent = 'The demo stopped: ' + what;
    },
    // Each frame the program presents; the first one's time is the page's start-up.
    // The longest wait between two frames is the scene load, which draws none.
    onFrame: function() {
      var now = performance.now();
      if (ember.frames++ === 0) ember.firstFrameMs = now;
      else ember.longestPauseMs = Math.max(ember.longestPauseMs || 0, now - ember.lastFrameMs);
      ember.lastFrameMs = now;
    },
    onFileSaved: function(name, size) {
      ember.files.push({name: name, size: size});
      write('saved ' + name + ' (' + size + ' bytes), offered as a download');
    },
  };
})();
