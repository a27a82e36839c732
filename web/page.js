// The page around the game: fetches the game's files into its file system
// (what the title needs before the start, the rest while the title shows),
// keeps the two data files in IndexedDB, scales the canvas, starts the sound
// at the first key or click and reports the turn cost.
"use strict";

(function () {
  var GameFolder = "/game";  // the game's working folder: its assets and data files
  var SaveFolder = "/save";  // IndexedDB, holding copies of the data files
  var DataFiles = ["セーブデータ.dat", "コンフィグ.dat"];
  // The title menu shows after 250 frames. The files the title needs come
  // before the start; those of the first stage, the settings and the ranking
  // from the title's first frame on; the music, the later stages' bodies and
  // the later story pictures from the menu on, so the page starts on the
  // smallest download.
  var LateFetchFrame = 256;

  var canvas = document.getElementById("canvas");
  var stage = document.getElementById("stage");
  var loading = document.getElementById("loading");
  var statusText = document.getElementById("status");
  var progress = document.getElementById("progress");
  var message = document.getElementById("message");
  var turnsText = document.getElementById("turns");

  // Times are milliseconds from navigation (performance.now()).
  var stats = { navigationStart: 0, firstFrame: null, filesLoaded: null, savesRead: null, runtimeReady: null, turnMean: null, turnWorst: null, turns: 0,
                framesShown: 0, lateFilesDone: false, saves: 0, saveErrors: 0, audio: "waiting" };
  window.talveraStats = stats;

  function showMessage(text) {
    message.textContent = text;
  }

  // ---- The canvas: 4:3 kept, as large as fits, crisp pixels.
  function fitCanvas() {
    var width = stage.clientWidth, height = stage.clientHeight;
    var scale = Math.min(width / 640, height / 480);
    // Whole multiples keep every pixel the same size when they fit well.
    if (scale >= 1) {
      var whole = Math.floor(scale);
      if (whole / scale > 0.85) scale = whole;
    }
    canvas.style.width = Math.max(1, Math.floor(640 * scale)) + "px";
    canvas.style.height = Math.max(1, Math.floor(480 * scale)) + "px";
  }
  window.addEventListener("resize", fitCanvas);
  document.addEventListener("fullscreenchange", fitCanvas);
  fitCanvas();

  document.getElementById("fullscreen").addEventListener("click", function () {
    var request = stage.requestFullscreen || stage.webkitRequestFullscreen;
    if (request) request.call(stage).catch(function () {});
    canvas.focus();
  });

  // ---- Keys: the game's keys never scroll the page; the keyboard starts on the canvas.
  var GameKeys = { ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1, Space: 1, Enter: 1 };
  window.addEventListener("keydown", function (event) {
    if (GameKeys[event.code] && !(event.target instanceof HTMLButtonElement)) event.preventDefault();
  }, true);
  window.addEventListener("load", function () { canvas.focus(); });
  canvas.focus();

  // ---- Sound: browsers let it start only after a gesture.
  function startSound() {
    var sdl = window.Module && Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== "running") {
      sdl.audioContext.resume().then(function () { stats.audio = "running"; }, function () {});
    } else if (sdl && sdl.audioContext) {
      stats.audio = "running";
    }
  }
  ["keydown", "mousedown", "touchstart"].forEach(function (name) {
    window.addEventListener(name, startSound, true);
  });

  // ---- Files.
  function filePath(name) { return GameFolder + "/" + name; }

  function makeFolders(path) {
    var parts = path.split("/");
    var at = GameFolder;
    for (var i = 0; i < parts.length - 1; i++) {
      at += "/" + parts[i];
      try { FS.mkdir(at); } catch (e) { /* already there */ }
    }
  }

  function fetchBytes(name) {
    return fetch(encodeURI(name)).then(function (response) {
      if (!response.ok) throw new Error(name + ": " + response.status);
      return response.arrayBuffer();
    });
  }

  // The files the title needs, six at a time, into memory: they are fetched
  // while the game's code is still arriving and go into its folder once its
  // file system exists.
  function fetchEager(manifest) {
    var total = 0, done = 0;
    manifest.eager.forEach(function (entry) { total += entry[1]; });
    progress.max = total || 1;
    var queue = manifest.eager.slice(), arrived = [];
    function next() {
      var entry = queue.shift();
      if (!entry) return Promise.resolve();
      return fetchBytes(entry[0]).then(function (bytes) {
        arrived.push([entry[0], new Uint8Array(bytes)]);
        done += entry[1];
        progress.value = done;
        return next();
      });
    }
    var workers = [];
    for (var i = 0; i < 6; i++) workers.push(next());
    return Promise.all(workers).then(function () { return arrived; });
  }

  // One after another, in the order the game needs them. A file is written
  // whole into place once it has arrived; until then the game finds it
  // missing and knows it is on its way.
  function fetchInOrder(entries) {
    var queue = entries.slice();
    function next() {
      var entry = queue.shift();
      if (!entry) return Promise.resolve();
      return fetchBytes(entry[0]).then(function (bytes) {
        makeFolders(entry[0]);
        var target = filePath(entry[0]);
        FS.writeFile(target + ".part", new Uint8Array(bytes));
        FS.rename(target + ".part", target);
        Module.lateFiles.delete(entry[0]);
        return next();
      }, function (error) {
        console.warn("Talvera: " + error.message);
        return next();
      });
    }
    return next();
  }

  // ---- Saves: the data files are copied into IndexedDB after every write.
  var syncing = false, syncAgain = false;
  function storeDataFiles() {
    DataFiles.forEach(function (name) {
      try {
        FS.writeFile(SaveFolder + "/" + name, FS.readFile(filePath(name)));
      } catch (e) { /* not written yet */ }
    });
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) {
        stats.saveErrors++;
        showMessage("Your ranking and settings could not be saved in this browser (" +
                    (error.message || error) + "); they last until the page is closed.");
      } else {
        stats.saves++;
        if (stats.saveErrors === 0) showMessage("");
      }
      if (syncAgain) {
        syncAgain = false;
        storeDataFiles();
      }
    });
  }

  // The game stores a data file by writing it beside the old one and
  // renaming it into place: each such rename is a write to keep.
  function watchDataFiles() {
    var rename = FS.rename;
    FS.rename = function (from, to) {
      var result = rename.apply(this, arguments);
      var name = String(to).split("/").pop();
      if (DataFiles.indexOf(name) >= 0) storeDataFiles();
      return result;
    };
  }

  function restoreDataFiles(done) {
    try {
      FS.mkdir(SaveFolder);
      FS.mount(IDBFS, {}, SaveFolder);
    } catch (e) {
      showMessage("This browser offers no storage: your ranking and settings last until the page is closed.");
      return done();
    }
    FS.syncfs(true, function (error) {
      if (error) {
        showMessage("Your saved ranking and settings could not be read (" + (error.message || error) + ").");
        stats.saveErrors++;
      }
      DataFiles.forEach(function (name) {
        try {
          FS.writeFile(filePath(name), FS.readFile(SaveFolder + "/" + name));
        } catch (e) { /* never saved */ }
      });
      done();
    });
  }

  var manifestRequest = fetch("files.json").then(function (response) { return response.json(); });
  var eagerFiles = manifestRequest.then(function (manifest) {
    return fetchEager(manifest).then(function (arrived) {
      stats.titleFilesArrived = performance.now();
      return arrived;
    });
  });
  var laterFiles = null;

  window.Module = {
    canvas: canvas,
    lateFiles: new Set(),
    print: function (text) { console.log(text); },
    printErr: function (text) {
      console.warn(text);
      if (/could not store/.test(text)) showMessage(text);
    },
    preRun: [function () {
      stats.codeReady = performance.now();
      stats.navigationStart = performance.timeOrigin;
      FS.mkdir(GameFolder);
      FS.chdir(GameFolder);
      addRunDependency("talvera-files");
      addRunDependency("talvera-saves");
      manifestRequest.then(function (manifest) {
        Module.manifest = manifest;
        manifest.soon.concat(manifest.late).forEach(function (entry) { Module.lateFiles.add(entry[0]); });
        return eagerFiles;
      }).then(function (files) {
        files.forEach(function (file) {
          makeFolders(file[0]);
          FS.writeFile(filePath(file[0]), file[1]);
        });
        stats.filesLoaded = performance.now();
        removeRunDependency("talvera-files");
      }).catch(function (error) {
        statusText.textContent = "The game's files could not be loaded: " + error.message;
        console.warn(error);
      });
      restoreDataFiles(function () {
        stats.savesRead = performance.now();
        watchDataFiles();
        removeRunDependency("talvera-saves");
      });
    }],
    onRuntimeInitialized: function () {
      stats.runtimeReady = performance.now();
      loading.style.display = "none";
      canvas.focus();
    },
    onAudioDevice: function (opened) {
      if (!opened) stats.audio = "none";
      startSound();
    },
    onFrame: function (frame, now) {
      stats.framesShown = frame;
      if (frame === 1) {
        stats.firstFrame = now;
        laterFiles = fetchInOrder(Module.manifest.soon);
      }
      if (frame === LateFetchFrame) {
        laterFiles.then(function () { return fetchInOrder(Module.manifest.late); }).then(function () {
          stats.lateFilesDone = true;
        });
      }
    },
    onTurnCost: function (mean, worst, turns) {
      stats.turnMean = mean;
      stats.turnWorst = worst;
      stats.turns += turns;
      turnsText.textContent = "turn " + mean.toFixed(2) + " ms, worst " + worst.toFixed(2) + " ms";
    },
    onGameEnded: function () {
      showMessage("The game has ended. Reload the page to play again.");
    },
    setStatus: function (text) {
      if (text) statusText.textContent = text;
    }
  };
})();
