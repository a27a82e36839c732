// The world board, when the page is served by one: after a game that reached
// its result, the page offers to put the run on the board under the name
// entered for the ranking (or one typed in the game's alphabet), sends it
// with the name's key kept in this browser, and follows the run until it is
// verified or rejected. A run sent while the network is gone waits in
// IndexedDB and goes when the network is back (the "online" event and each
// page load); it leaves the waiting list only once the board has taken it,
// and the board knows a file it has taken by its hash, so no run is ever
// there twice. The page calls talveraBoard.runKept(bytes) when the game
// keeps a replay, and talveraBoard.rankingName(name) when a new ranking entry
// is named.
"use strict";

(function () {
  var Alphabet = "abcdefghijklmnopqrstuvwxyz!?.,_\":;/0123456789 ";
  var KeyPrefix = "talvera-board-key:";   // the board's own page keeps the keys under the same names
  var KnownBoard = "talvera-board-here";  // this origin was found to be a board once
  var Database = "talvera-board";
  var Outbox = "outbox";
  var PollMs = 2000;
  var RetryMs = 30000;

  var panel = document.getElementById("board");
  var nameInput = document.getElementById("board-name");
  var sendButton = document.getElementById("board-send");
  var statusLine = document.getElementById("board-status");
  var apiBase = new URL("/api/", location.href);

  var boardHere = localStorage.getItem(KnownBoard) === "yes";
  var keptRun = null;      // the bytes of the last game that reached its result, not yet sent
  var nameTyped = false;   // a name the player typed is never replaced by the ranking's
  var sending = null;      // the one pass over the outbox under way
  var sendAgain = false;

  function isBoardName(name) {
    // Blanks single and inside: a blank at an end, or two, would make two names look alike.
    if (name.length < 1 || name.length > 9 || name.charAt(0) === " " || name.charAt(name.length - 1) === " " ||
        name.indexOf("  ") >= 0) {
      return false;
    }
    for (var i = 0; i < name.length; ++i) {
      if (Alphabet.indexOf(name.charAt(i)) < 0) return false;
    }
    return true;
  }

  function say(text, link, linkText) {
    statusLine.textContent = text;
    if (link) {
      var anchor = document.createElement("a");
      anchor.href = link;
      anchor.target = "_blank";
      anchor.rel = "noopener";
      anchor.textContent = linkText;
      statusLine.appendChild(document.createTextNode(" "));
      statusLine.appendChild(anchor);
    }
  }

  // ---- Is this page served by a board? A board marks the page's own files
  // with where its API is (page.js reads it off files.json, so that a page on
  // a plain file server asks nobody for what is not there), and the API on
  // this origin must answer as a board.
  function findBoard() {
    return window.talveraFilesListed.then(function () {
      var api = window.talveraBoardApi;
      if (!api) return false;
      var base = new URL(api, location.href);
      if (base.origin !== location.origin) return false;
      apiBase = base;
      return fetch(new URL("board?limit=1", apiBase), { cache: "no-store" }).then(function (response) {
        var type = response.headers.get("Content-Type") || "";
        if (!response.ok || type.indexOf("application/json") !== 0) return false;
        return response.json().then(function (answer) { return typeof answer.total === "number"; });
      });
    }).then(function (found) {
      boardHere = found;
      if (found) localStorage.setItem(KnownBoard, "yes");
      else localStorage.removeItem(KnownBoard);
      return found;
    }, function () {
      return boardHere;  // no network: what was found before stands
    });
  }

  // ---- The outbox: runs to send, each { name, bytes, made }.
  var opening = null;
  function outbox() {
    if (!opening) {
      opening = new Promise(function (resolve, reject) {
        var request = indexedDB.open(Database, 1);
        request.onupgradeneeded = function () { request.result.createObjectStore(Outbox, { autoIncrement: true }); };
        request.onsuccess = function () { resolve(request.result); };
        request.onerror = function () { reject(request.error); };
      });
      opening.catch(function () { opening = null; });
    }
    return opening;
  }
  function withStore(mode, act) {
    return outbox().then(function (db) {
      return new Promise(function (resolve, reject) {
        var transaction = db.transaction(Outbox, mode);
        var result;
        transaction.oncomplete = function () { resolve(result); };
        transaction.onabort = transaction.onerror = function () { reject(transaction.error); };
        result = act(transaction.objectStore(Outbox));
      });
    });
  }
  function waitingRuns() {
    return withStore("readonly", function (store) {
      var runs = [];
      store.openCursor().onsuccess = function (event) {
        var cursor = event.target.result;
        if (!cursor) return;
        runs.push({ key: cursor.key, run: cursor.value });
        cursor.continue();
      };
      return runs;
    });
  }

  // ---- Sending: one run at a time, oldest first.
  function sendOne(entry) {
    var headers = {};
    var key = localStorage.getItem(KeyPrefix + entry.run.name);
    if (key) headers.Authorization = "Bearer " + key;
    return fetch(new URL("runs?name=" + encodeURIComponent(entry.run.name), apiBase),
                 { method: "POST", headers: headers, body: entry.run.bytes }).then(function (response) {
      return response.json().catch(function () { return {}; }).then(function (answer) {
        if (response.status === 202) {
          if (answer.key) localStorage.setItem(KeyPrefix + entry.run.name, answer.key);
          return withStore("readwrite", function (store) { store.delete(entry.key); }).then(function () {
            follow(answer.id, entry.run.name);
            return true;
          });
        }
        if (response.status === 429 || response.status === 503 || response.status >= 500) {
          say("The board is busy; the run waits and is sent again soon.");
          return false;
        }
        // Refused for good (a taken name, a file too large): it is not sent
        // again as it was, but the player may send it under another name.
        say("The board refused the run: " + (answer.error || "status " + response.status) + ".");
        return withStore("readwrite", function (store) { store.delete(entry.key); }).then(function () {
          keptRun = entry.run.bytes;
          offer(false);
          return true;
        });
      });
    });
  }

  function sendWaiting() {
    if (sending) {
      sendAgain = true;
      return sending;
    }
    sending = findBoard().then(function (found) {
      if (!found) return;
      return waitingRuns().then(function (runs) {
        var next = Promise.resolve(true);
        runs.forEach(function (entry) {
          next = next.then(function (goOn) { return goOn ? sendOne(entry) : false; });
        });
        return next.then(function (allSent) {
          if (!allSent) setTimeout(sendWaiting, RetryMs);
        });
      });
    }).catch(function () {
      say("The run waits in this browser and is sent when the network is back.");
    }).then(function () {
      sending = null;
      if (sendAgain) {
        sendAgain = false;
        sendWaiting();
      }
    });
    return sending;
  }

  // ---- Following a sent run until it is checked.
  function follow(id, name) {
    var runPage = new URL("/runs/" + id, location.href).href;
    fetch(new URL("runs/" + id, apiBase), { cache: "no-store" }).then(function (response) {
      return response.json();
    }).then(function (run) {
      if (run.status === "queued") {
        say("Sent: the board is playing it again…", runPage, "the run");
        setTimeout(function () { follow(id, name); }, PollMs);
        return;
      }
      if (run.status === "rejected") {
        say("Rejected by the board: " + run.reason + ".", runPage, "the run");
        return;
      }
      return fetch(new URL("names/" + encodeURIComponent(name), apiBase), { cache: "no-store" }).then(function (response) {
        return response.json();
      }).then(function (named) {
        var place = typeof named.place === "number" ? " " + name + " is number " + named.place + " on the board." : "";
        say("Verified: " + run.score + " points." + place, runPage, "the run on the board");
      });
    }).catch(function () {
      setTimeout(function () { follow(id, name); }, RetryMs);
    });
  }

  // ---- The offer, after a game that reached its result.
  function offer(fresh) {
    if (!boardHere || !keptRun) return;
    panel.hidden = false;
    sendButton.disabled = false;
    if (fresh !== false) say("");
  }

  sendButton.addEventListener("click", function () {
    var name = nameInput.value;
    if (!isBoardName(name)) {
      say("A name is 1 to 9 of: a-z 0-9 ! ? . , _ \" : ; / and single blanks inside.");
      return;
    }
    if (!keptRun) return;
    var run = { name: name, bytes: keptRun, made: Date.now() };
    keptRun = null;
    sendButton.disabled = true;
    say("Sending…");
    withStore("readwrite", function (store) { store.add(run); }).then(sendWaiting, function () {
      say("The run could not be kept in this browser to be sent.");
    });
  });
  nameInput.addEventListener("input", function () { nameTyped = true; });
  // The name field takes the game's keys for itself, not the game.
  ["keydown", "keyup"].forEach(function (type) {
    nameInput.addEventListener(type, function (event) {
      event.stopPropagation();
      if (type === "keydown" && event.key === "Enter") sendButton.click();
    });
  });

  window.talveraBoard = {
    runKept: function (bytes) {
      // A kept game that did not reach its result (the page closed, say) is
      // nothing the board would rank.
      if (!/^frames \d+ result$/m.test(new TextDecoder().decode(bytes))) return;
      keptRun = bytes;
      offer();
    },
    rankingName: function (name) {
      var trimmed = String(name).replace(/ +$/, "");
      if (!nameTyped && isBoardName(trimmed)) nameInput.value = trimmed;
    },
    sendWaiting: sendWaiting
  };

  window.addEventListener("online", sendWaiting);
  sendWaiting();
})();
