// The page around the game: fetches the game's files into its file system
// (what the title needs before the start, the rest while the title shows),
// keeps the two data files in IndexedDB, fits the canvas to the room it has,
// offers touch controls on a touch screen, starts the sound at the first key,
// click or touch, keeps the game for offline play (service_worker.js),
// offers to play again where the game's window would close, and reports the
// turn cost.
"use strict";

(function () {
  var GameFolder = "/game";  // the game's working folder: its assets and data files
  var DataFiles = ["セーブデータ.dat", "コンフィグ.dat"];
  var FileWords = { "セーブデータ.dat": "ranking", "コンフィグ.dat": "settings" };
  // The title menu shows after 250 frames. The files the title needs come
  // before the start; those of the first stage, the settings and the ranking
  // from the title's first frame on; the music, the later stages' bodies and
  // the later story pictures from the menu on, so the page starts on the
  // smallest download.
  var LateFetchFrame = 256;

  var canvas = document.getElementById("canvas");
  var play = document.getElementById("play");
  var stage = document.getElementById("stage");
  var loading = document.getElementById("loading");
  var statusText = document.getElementById("status");
  var progress = document.getElementById("progress");
  var message = document.getElementById("message");
  var turnsText = document.getElementById("turns");
  // The turn figures are for the game's developers: shown with ?stats in the
  // address, always kept in window.talveraStats.
  var showTurns = new URLSearchParams(location.search).has("stats");
  turnsText.hidden = !showTurns;
  if (showTurns) document.documentElement.classList.add("stats");

  // Times are milliseconds from navigation (performance.now()).
  var stats = { navigationStart: 0, firstFrame: null, filesLoaded: null, savesRead: null, runtimeReady: null, turnMean: null, turnWorst: null, turns: 0,
                framesShown: 0, lateFilesDone: false, saves: 0, saveErrors: 0, audio: "waiting" };
  window.talveraStats = stats;

  // What the page has to say, by kind (a save that failed, the game's end),
  // shown together; each goes when what it says is no longer so.
  var notices = {};
  function setNotice(kind, text) {
    if (text) notices[kind] = text;
    else delete notices[kind];
    message.textContent = Object.keys(notices).map(function (key) { return notices[key]; }).join(" ");
  }
  window.talveraNotice = setNotice;

  // ---- The canvas: 4:3 kept, as large as fits in the stage, crisp pixels,
  // centred on whole pixels. The stage changes size with the window, the
  // fullscreen, the touch controls coming and going and the lines under it
  // (a notice, a wrapped line): it is watched itself rather than the window.
  function fitCanvas() {
    var room = stage.getBoundingClientRect();
    if (room.width <= 0 || room.height <= 0) return;
    var scale = Math.min(room.width / 640, room.height / 480);
    // Whole multiples keep every pixel the same size when they fit well.
    if (scale >= 1) {
      var whole = Math.floor(scale);
      if (whole / scale > 0.85) scale = whole;
    }
    var width = Math.max(1, Math.floor(640 * scale)), height = Math.max(1, Math.floor(480 * scale));
    canvas.style.width = width + "px";
    canvas.style.height = height + "px";
    canvas.style.left = Math.floor((room.width - width) / 2) + "px";
    canvas.style.top = Math.floor((room.height - height) / 2) + "px";
  }
  if (window.ResizeObserver) {
    new ResizeObserver(fitCanvas).observe(stage);
  } else {
    window.addEventListener("resize", fitCanvas);
    document.addEventListener("fullscreenchange", fitCanvas);
  }
  fitCanvas();

  // The offer to the world board (board_client.js) lies, upright on a touch
  // screen, in the room between the pads' rows; the picture leaves it that
  // room by its height (index.html), kept here as it changes with its lines.
  var boardPanel = document.getElementById("board");
  function keepBoardRoom() {
    var height = boardPanel.hidden ? 0 : boardPanel.getBoundingClientRect().height;
    play.style.setProperty("--board-room", height > 0 ? Math.ceil(height) + 12 + "px" : "0px");
    fitCanvas();  // at once, not a frame later
  }
  if (window.ResizeObserver) new ResizeObserver(keepBoardRoom).observe(boardPanel);

  // The picture goes fullscreen with the touch controls around it; the
  // pads' button also brings it back. (A phone's browser may have no
  // fullscreen for a page: then there is no button.)
  function toggleFullscreen() {
    var inside = document.fullscreenElement || document.webkitFullscreenElement;
    var leave = document.exitFullscreen || document.webkitExitFullscreen;
    var request = play.requestFullscreen || play.webkitRequestFullscreen;
    var asked = inside ? leave && leave.call(document) : request && request.call(play);
    if (asked && asked.catch) asked.catch(function () {});
  }
  ["fullscreen", "fullscreen-pad"].forEach(function (id) {
    var button = document.getElementById(id);
    if (!(play.requestFullscreen || play.webkitRequestFullscreen)) button.hidden = true;
    button.addEventListener("click", function () {
      toggleFullscreen();
      canvas.focus();
    });
  });

  // ---- Keys: the game's keys never scroll the page; the keyboard starts on the canvas.
  var GameKeys = { ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1, Space: 1, Enter: 1 };
  window.addEventListener("keydown", function (event) {
    if (GameKeys[event.code] && !(event.target instanceof HTMLButtonElement) &&
        !(event.target instanceof HTMLInputElement)) {
      event.preventDefault();
    }
  }, true);
  // No menu of the browser's over the picture or the controls on a long press.
  document.getElementById("play").addEventListener("contextmenu", function (event) { event.preventDefault(); });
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
  ["keydown", "mousedown", "touchstart", "pointerdown"].forEach(function (name) {
    window.addEventListener(name, startSound, true);
  });

  // ---- Touch controls (the buttons around the picture): shown when the
  // screen is mostly touched, or from its first touch; a keyboard works
  // beside them as ever. A button holds its key from the moment a finger is
  // on it until the last finger on it is lifted or taken away by the
  // browser, and each button follows its own fingers, so Right and Launch
  // can be held together. A press goes into the game as the key's own event
  // (talvera_page_key in the page's backend): a game played by touch is an
  // ordinary game, and keeps an ordinary replay. Keys by SDL's numbers (USB
  // HID usages).
  var TouchKeys = { left: 80, right: 79, up: 82, down: 81, launch: 44, enter: 40, retry: 21, quit: 20,
                    fast: 43, end: 41 };
  var root = document.documentElement;
  function showTouchControls() {
    root.classList.add("touch");
  }
  var coarse = window.matchMedia ? window.matchMedia("(pointer: coarse)") : null;
  if (coarse && coarse.matches) showTouchControls();
  if (coarse && coarse.addEventListener) {
    coarse.addEventListener("change", function () {
      if (coarse.matches) showTouchControls();
    });
  }
  window.addEventListener("pointerdown", function (event) {
    if (event.pointerType === "touch") showTouchControls();
  }, true);
  window.addEventListener("touchstart", showTouchControls, { capture: true, passive: true });

  function sendKey(code, down) {
    // Before the game runs there is nobody to take the key.
    if (stats.runtimeReady === null || typeof Module._talvera_page_key !== "function") return;
    Module._talvera_page_key(code, down ? 1 : 0);
  }

  var touchReleases = [];
  Array.prototype.forEach.call(document.querySelectorAll(".pad button[data-key]"), function (button) {
    var code = TouchKeys[button.getAttribute("data-key")];
    var fingers = new Set();
    function hold(pointer) {
      if (fingers.has(pointer)) return;
      fingers.add(pointer);
      if (fingers.size > 1) return;
      button.classList.add("held");
      sendKey(code, true);
    }
    function release(pointer) {
      if (!fingers.delete(pointer) || fingers.size > 0) return;
      button.classList.remove("held");
      sendKey(code, false);
    }
    button.addEventListener("pointerdown", function (event) {
      if (event.pointerType === "mouse" && event.button !== 0) return;
      // No focus for the button (Space would press it), no text selection.
      event.preventDefault();
      try {
        button.setPointerCapture(event.pointerId);
      } catch (error) { /* the pointer is gone already */ }
      hold(event.pointerId);
    });
    ["pointerup", "pointercancel", "lostpointercapture", "pointerleave"].forEach(function (name) {
      button.addEventListener(name, function (event) { release(event.pointerId); });
    });
    // A press without a pointer (a screen reader, switch access) is a tap:
    // the key down and up at once, which the game still sees for a turn.
    button.addEventListener("click", function (event) {
      if (event.detail !== 0 || fingers.size > 0) return;
      sendKey(code, true);
      sendKey(code, false);
    });
    touchReleases.push(function () {
      Array.from(fingers).forEach(release);
    });
  });
  // A touch on a key's button is never a scroll, a zoom, a selection or the
  // mouse events and click a browser makes up from it. (The fullscreen button
  // needs its click: the browser goes fullscreen only on one.)
  Array.prototype.forEach.call(document.querySelectorAll(".pad"), function (pad) {
    pad.addEventListener("touchstart", function (event) {
      if (event.target.closest && event.target.closest("button[data-key]")) event.preventDefault();
    }, { passive: false });
  });
  // The page going away lets go of every button; the game lets go of its
  // keys then too.
  function releaseTouchControls() {
    touchReleases.forEach(function (releaseAll) { releaseAll(); });
  }
  window.addEventListener("blur", releaseTouchControls);
  document.addEventListener("visibilitychange", function () {
    if (document.hidden) releaseTouchControls();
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
    }).then(function (bytes) {
      keepOffline(name);
      return bytes;
    });
  }

  // ---- Offline: a service worker keeps every file of the page for the
  // next visits (service_worker.js). It is asked for once the first picture
  // is up, so that it never competes with the start. A page it does not
  // control (the first visit) tells it which files have arrived, and it
  // keeps them from the browser's HTTP cache; later pages fetch through it.
  var keeper = null;      // the worker to tell, once there is one
  var arrivedFiles = [];  // what arrived before that; null once nobody needs telling
  function keepOffline(name) {
    if (keeper) keeper.postMessage({ keep: [name] });
    else if (arrivedFiles) arrivedFiles.push(name);
  }
  function startOffline() {
    var workers = navigator.serviceWorker;
    if (!workers) return;
    workers.register("service_worker.js").then(function (registration) {
      // A page already kept: the newer build waits until it is closed.
      function arrived() {
        if (!workers.controller) return;
        setNotice("update", "A new version of Talvera has arrived: it plays once this page has been closed and opened again.");
      }
      function watch(installing) {
        if (!installing) return;
        installing.addEventListener("statechange", function () {
          if (installing.state === "installed") arrived();
        });
      }
      // The browser looks for a newer build as the page is opened, and may
      // have found it before this page asked: installed and waiting, or on
      // its way.
      if (registration.waiting) arrived();
      else watch(registration.installing);
      registration.addEventListener("updatefound", function () { watch(registration.installing); });
    }, function (error) {
      console.warn("Talvera: no offline play: " + describe(error));
    });
    workers.ready.then(function (registration) {
      if (workers.controller || !registration.active) {
        arrivedFiles = null;
        return;
      }
      keeper = registration.active;
      keeper.postMessage({ keep: arrivedFiles });
      arrivedFiles = [];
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

  // ---- Saves: the data files are copied into IndexedDB after every write,
  // one record per file (its bytes) in a database of the game's own, so that
  // nothing another page of the same site keeps is ever touched.
  var SaveDatabase = "talvera";
  var FileStore = "files";
  var NoteStore = "notes";
  // Where earlier versions of the page kept them: Emscripten's IDBFS mounted
  // at "/save", a database of that name that any other game on the site
  // mounting the same folder shares, each entry under its path as
  // { timestamp, mode, contents }.
  var OldDatabase = "/save";
  var OldStore = "FILE_DATA";
  var MovedNote = "moved from /save";
  // IndexedDB answers in milliseconds; one that has not answered by then is
  // taken as failed, so that a store can never hold up the ones after it.
  var StorageTimeoutMs = 10000;
  // The data files are a few hundred bytes; a record far larger is not one of them.
  var MaxDataFileBytes = 1 << 20;

  function describe(error) {
    if (!error) return "no reason given";
    if (error.name && error.name !== "Error" && error.message) return error.name + ": " + error.message;
    return String(error.message || error.name || error);
  }

  // Runs `start(resolve, reject)` and settles once: with the first of its
  // answers, or as failed after the time-out (then `giveUp` runs). resolve()
  // says whether it came in time, so that what arrives late can be let go.
  function settleOnce(start, what, giveUp) {
    return new Promise(function (resolve, reject) {
      var settled = false;
      var timer = setTimeout(function () {
        settled = true;
        if (giveUp) giveUp();
        reject(new Error(what + " had no answer after " + StorageTimeoutMs / 1000 + " s"));
      }, StorageTimeoutMs);
      function finish(settle) {
        return function (value) {
          if (settled) return false;
          settled = true;
          clearTimeout(timer);
          settle(value);
          return true;
        };
      }
      try {
        start(finish(resolve), finish(reject));
      } catch (error) {
        finish(reject)(error);
      }
    });
  }

  // One transaction. A full disk aborts it after every request in it has
  // succeeded, so only its end counts: complete, or abort with its error.
  // One given up on is aborted, so that it never lands after the page has
  // said it failed.
  function transact(db, stores, mode, fill, what) {
    var transaction = null;
    return settleOnce(function (resolve, reject) {
      transaction = db.transaction(stores, mode);
      var result = fill(transaction);
      transaction.oncomplete = function () { resolve(result); };
      transaction.onabort = function () {
        reject(transaction.error || new Error(what + " was aborted"));
      };
    }, what, function () {
      try {
        if (transaction) transaction.abort();
      } catch (error) { /* it has ended meanwhile */ }
    });
  }

  var database = null;  // a promise of the open connection, or null
  function openDatabase() {
    if (database) return database;
    var opening = database = settleOnce(function (resolve, reject) {
      var request = indexedDB.open(SaveDatabase, 1);
      request.onupgradeneeded = function () {
        request.result.createObjectStore(FileStore);
        request.result.createObjectStore(NoteStore);
      };
      request.onsuccess = function () {
        var db = request.result;
        if (!resolve(db)) return db.close();
        // Another page deleting the database, or the browser dropping the
        // site's data: the next store opens it afresh.
        db.onversionchange = function () {
          db.close();
          if (database === opening) database = null;
        };
        db.onclose = function () {
          if (database === opening) database = null;
        };
      };
      request.onerror = function (event) {
        event.preventDefault();
        reject(request.error);
      };
    }, "opening the browser's storage");
    opening.catch(function () {
      if (database === opening) database = null;
    });
    return opening;
  }

  // The data files the game has written and the browser does not hold yet.
  // Only these are stored: a file the page could not restore is never
  // replaced by what the game started without.
  var unsaved = new Set();

  function storeOnce() {
    var names = Array.from(unsaved);
    unsaved.clear();
    return new Promise(function (resolve) {
      var files = names.map(function (name) { return [name, FS.readFile(filePath(name))]; });
      resolve(openDatabase().then(function (db) {
        return transact(db, [FileStore], "readwrite", function (transaction) {
          var store = transaction.objectStore(FileStore);
          files.forEach(function (file) { store.put(file[1], file[0]); });
        }, "storing the saves");
      }));
    }).then(function () {
      return names;
    }, function (error) {
      names.forEach(function (name) { unsaved.add(name); });
      throw error;
    });
  }

  // Stores run one at a time; one asked for while another runs follows it,
  // with the files as they are then. Every store ends, in time at the latest.
  var storing = false, storeAgain = false;
  var storesDone = [];  // what waits for the stores under way to end
  function storesEnded() {
    if (!storing) return Promise.resolve();
    return new Promise(function (resolve) { storesDone.push(resolve); });
  }
  function storeDataFiles() {
    if (storing) {
      storeAgain = true;
      return;
    }
    storing = true;
    storeOnce().then(function (names) {
      stats.saves++;
      setNotice("store", "");
      names.forEach(function (name) { setNotice("read " + name, ""); });
    }, function (error) {
      stats.saveErrors++;
      setNotice("store", "Your ranking and settings could not be saved in this browser (" + describe(error) +
                "); the game tries again at its next save.");
    }).then(function () {
      storing = false;
      if (storeAgain) {
        storeAgain = false;
        storeDataFiles();
        return;
      }
      storesDone.splice(0).forEach(function (resolve) { resolve(); });
    });
  }

  // The game stores a data file by writing it beside the old one and
  // renaming it into place: each such rename is a write to keep.
  function watchDataFiles() {
    var rename = FS.rename;
    FS.rename = function (from, to) {
      var result = rename.apply(this, arguments);
      var name = String(to).split("/").pop();
      if (DataFiles.indexOf(name) >= 0) {
        unsaved.add(name);
        storeDataFiles();
      }
      // The game kept the replay of a game that has ended: the world board,
      // when there is one, may take it.
      if (/(^|\/)replays\/last\.replay$/.test(String(to)) && window.talveraBoard) {
        window.talveraBoard.runKept(FS.readFile(to));
      }
      return result;
    };
  }

  // A stored record as the bytes of a data file, or why it is not one.
  function recordBytes(value) {
    if (!(value instanceof Uint8Array)) {
      return { damage: value && typeof value === "object" && !ArrayBuffer.isView(value) ? "not a file" : "not bytes" };
    }
    if (value.length > MaxDataFileBytes) return { damage: value.length + " bytes, more than a data file holds" };
    return { bytes: value };
  }

  // The saves of the database at "/save", if there is one: { name: record }
  // for each data file found there. Reading leaves that database as it is.
  function readOldSaves() {
    return settleOnce(function (resolve, reject) {
      var request = indexedDB.open(OldDatabase);
      var absent = false;
      request.onupgradeneeded = function () {
        // There is no such database, and opening it would make one: the
        // abandoned opening leaves none behind.
        absent = true;
        request.transaction.abort();
      };
      request.onsuccess = function () {
        var db = request.result;
        if (!db.objectStoreNames.contains(OldStore)) {
          db.close();
          return resolve({});
        }
        var found = {};
        transact(db, [OldStore], "readonly", function (transaction) {
          var store = transaction.objectStore(OldStore);
          DataFiles.forEach(function (name) {
            var get = store.get(OldDatabase + "/" + name);
            get.onsuccess = function () {
              if (get.result !== undefined) found[name] = get.result;
            };
          });
        }, "reading the earlier saves").then(function () {
          db.close();
          resolve(found);
        }, function (error) {
          db.close();
          reject(error);
        });
      };
      request.onerror = function (event) {
        event.preventDefault();
        if (absent) resolve({});
        else reject(request.error);
      };
    }, "opening the earlier saves");
  }

  // Brings the saves of earlier versions over, once: the files land together
  // with the note that they were moved. The old database stays as it was: it
  // may hold other games' files, and an older copy of the page (still in a
  // cache) keeps finding the saves it knew.
  function moveOldSaves(db, stored) {
    var moved = {};
    return readOldSaves().then(function (old) {
      Object.keys(old).forEach(function (name) {
        var entry = old[name];
        var isFile = entry && typeof entry.mode === "number" && (entry.mode & 0xF000) === 0x8000;
        var looked = isFile ? recordBytes(entry.contents) : { damage: "not a file" };
        if (looked.damage) {
          setNotice("move " + name, "Your earlier " + FileWords[name] + " could not be brought over (" +
                    looked.damage + ").");
        } else if (stored[name] === undefined) {
          moved[name] = looked.bytes.slice();  // IDBFS kept a view of a larger buffer
        }
      });
      return transact(db, [FileStore, NoteStore], "readwrite", function (transaction) {
        var store = transaction.objectStore(FileStore);
        Object.keys(moved).forEach(function (name) { store.put(moved[name], name); });
        transaction.objectStore(NoteStore).put(new Date().toISOString(), MovedNote);
      }, "moving the earlier saves");
    }).then(function () {
      Object.keys(moved).forEach(function (name) { stored[name] = moved[name]; });
      return stored;
    }, function (error) {
      // Tried again at the next visit: nothing was noted as moved.
      stats.saveErrors++;
      setNotice("move", "Your earlier ranking and settings could not be brought over (" + describe(error) + ").");
      return stored;
    });
  }

  // The stored data files, read while the game's code arrives: a promise of
  // { name: bytes }. Whatever cannot be read is left out and said on the page;
  // the game then starts as on a first visit.
  function readSavedFiles() {
    var files = {};
    if (typeof indexedDB === "undefined" || !indexedDB) {
      setNotice("read", "This browser offers no storage: your ranking and settings last until the page is closed.");
      return Promise.resolve(files);
    }
    return openDatabase().then(function (db) {
      var stored = {}, moved = false;
      return transact(db, [FileStore, NoteStore], "readonly", function (transaction) {
        var store = transaction.objectStore(FileStore);
        DataFiles.forEach(function (name) {
          var get = store.get(name);
          get.onsuccess = function () {
            if (get.result !== undefined) stored[name] = get.result;
          };
        });
        var note = transaction.objectStore(NoteStore).get(MovedNote);
        note.onsuccess = function () { moved = note.result !== undefined; };
      }, "reading the saves").then(function () {
        return moved ? stored : moveOldSaves(db, stored);
      });
    }).then(function (stored) {
      DataFiles.forEach(function (name) {
        if (stored[name] === undefined) return;
        var looked = recordBytes(stored[name]);
        if (looked.damage) {
          stats.saveErrors++;
          setNotice("read " + name, "Your saved " + FileWords[name] + " could not be read (" + looked.damage +
                    "); the game starts as on a first visit and stores them afresh at its next save.");
        } else {
          files[name] = looked.bytes;
        }
      });
      return files;
    }, function (error) {
      stats.saveErrors++;
      setNotice("read", "Your saved ranking and settings could not be read (" + describe(error) + ").");
      return files;
    });
  }
  var savedFiles = readSavedFiles();

  var manifestRequest = fetch("files.json").then(function (response) {
    // A world board serving the page says where its API is (board_client.js).
    window.talveraBoardApi = response.headers.get("X-Talvera-Board");
    return response.json();
  });
  window.talveraFilesListed = manifestRequest;
  var eagerFiles = manifestRequest.then(function (manifest) {
    return fetchEager(manifest).then(function (arrived) {
      stats.titleFilesArrived = performance.now();
      return arrived;
    });
  });
  var laterFiles = null;

  // ---- Where the game's window would close: the page offers to play
  // again. Playing again is opening the page afresh, without a replay to
  // watch: the game starts as from a first load (its saves read back from
  // the browser, once the stores under way have ended), and nothing of the
  // game before, no timer, sound or listener, is left to run beside it.
  var ended = document.getElementById("ended");
  var endedText = document.getElementById("ended-text");
  var againPlay = document.getElementById("again-play");
  var againWatch = document.getElementById("again-watch");
  function offerToPlayAgain(text, playLabel, watchAgain) {
    endedText.textContent = text;
    againPlay.textContent = playLabel;
    againWatch.hidden = !watchAgain;
    if (watchAgain) againWatch.href = watchAgain;
    ended.hidden = false;
    againPlay.focus();
  }
  againPlay.addEventListener("click", function () {
    againPlay.disabled = true;
    storesEnded().then(function () { location.assign(watch.playUrl()); });
  });
  // The key held when the game ended (Enter on "quit") does not play again by repeating.
  againPlay.addEventListener("keydown", function (event) {
    if (event.repeat) event.preventDefault();
  });

  // ---- A replay to watch (watch.js): the game is started with --replay and
  // plays it as `talvera --replay` does; one it cannot read it reports, and
  // goes on to its title.
  var watch = window.talveraWatch;
  // In a folder of its own, under its own name, which the game's messages give.
  var WatchedReplay = "/watched/" + watch.name;
  if (watch.replay) root.classList.add("watching");

  window.Module = {
    canvas: canvas,
    arguments: [],
    lateFiles: new Set(),
    print: function (text) { console.log(text); },
    printErr: function (text) {
      console.warn(text);
      if (/could not store/.test(text)) setNotice("game", text);
    },
    preRun: [function () {
      stats.codeReady = performance.now();
      stats.navigationStart = performance.timeOrigin;
      FS.mkdir(GameFolder);
      FS.chdir(GameFolder);
      addRunDependency("talvera-files");
      addRunDependency("talvera-saves");
      if (watch.replay) {
        addRunDependency("talvera-replay");
        watch.replay.then(function (bytes) {
          try { FS.mkdir("/watched"); } catch (error) { /* already there */ }
          FS.writeFile(WatchedReplay, bytes);
          // The very array the runtime hands to main().
          Module.arguments.push("--replay", WatchedReplay);
        }, function (error) {
          root.classList.remove("watching");
          setNotice("watch", error.message);
        }).then(function () { removeRunDependency("talvera-replay"); });
      }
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
      savedFiles.then(function (files) {
        Object.keys(files).forEach(function (name) {
          try {
            FS.writeFile(filePath(name), files[name]);
          } catch (error) {
            setNotice("read " + name, "Your saved " + FileWords[name] + " could not be put in place (" +
                      describe(error) + ").");
          }
        });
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
        startOffline();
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
      if (showTurns) turnsText.textContent = "turn " + mean.toFixed(2) + " ms, worst " + worst.toFixed(2) + " ms";
    },
    onReplayTurn: function (turn) { watch.turn(turn); },
    onReplayEnded: function () {
      root.classList.remove("watching");
      watch.end();
      offerToPlayAgain("The replay has ended.", "Play", location.href);
    },
    onReplayRefused: function (text) {
      root.classList.remove("watching");
      setNotice("watch", text);
    },
    onRankingName: function (name) {
      if (window.talveraBoard) window.talveraBoard.rankingName(name);
    },
    onGameEnded: function () {
      // A watched replay that ends has said so already.
      if (watch.ended) return;
      offerToPlayAgain("The game has ended.", "Play again", null);
    },
    setStatus: function (text) {
      if (text) statusText.textContent = text;
    }
  };
})();
