// Watching a kept game in the page, as `talvera --replay` does in a window:
// index.html?replay=URL plays the replay at URL (this page's own site only),
// and the "Watch a replay" button plays a file the player picks (kept for
// this tab, then the page opens again with ?replay-file). The game reads the
// file itself: one it cannot read is shown with the game's own one-line
// message, and the title menu comes up as usual. After the replay, the page
// offers to play, or to watch it again (page.js). With ?trace the page lists
// the watched turns in talveraWatch.turns (for the tests).
"use strict";

(function () {
  var PickedKey = "talvera-picked-replay";
  var PickedNameKey = "talvera-picked-replay-name";
  var MostBytes = 256 * 1024;  // more than any game keeps
  var params = new URLSearchParams(location.search);

  function fromUrl(value) {
    var source = null;
    try {
      source = new URL(value, location.href);
    } catch (error) {
      source = null;
    }
    if (!source || source.origin !== location.origin) {
      return Promise.reject(new Error("A replay is watched only from this page's own site."));
    }
    return fetch(source.href, { cache: "no-store" }).then(function (response) {
      if (!response.ok) throw new Error("The replay could not be fetched (the server answered " + response.status + ").");
      return response.arrayBuffer();
    }, function () {
      throw new Error("The replay could not be fetched (no network?).");
    }).then(function (buffer) {
      if (buffer.byteLength > MostBytes) throw new Error("That file is far larger than any replay.");
      return new Uint8Array(buffer);
    });
  }

  function picked() {
    var kept = sessionStorage.getItem(PickedKey);
    if (kept === null) return Promise.reject(new Error("The replay file you chose is no longer here; choose it again."));
    var text = atob(kept);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return Promise.resolve(bytes);
  }

  // The file's own name, for the game's messages about it ("last.replay:
  // line 5: ..."); "replay" when it has none fit for a file name.
  function fileName(name) {
    var last = String(name || "").split("/").pop();
    return /^[^\\\x00-\x1f]{1,100}$/.test(last) && last !== "." && last !== ".." ? last : "replay";
  }

  var replay = null;
  var name = "replay";
  if (params.has("replay")) {
    replay = fromUrl(params.get("replay"));
    try {
      name = fileName(decodeURIComponent(new URL(params.get("replay"), location.href).pathname));
    } catch (error) {
      name = "replay";
    }
  } else if (params.has("replay-file")) {
    replay = picked();
    name = fileName(sessionStorage.getItem(PickedNameKey));
  }

  var watch = window.talveraWatch = {
    // Resolves with the replay's bytes, or rejects with the line to show;
    // null when the page plays a game of its own.
    replay: replay,
    name: name,
    tracing: params.has("trace"),
    turns: [],
    ended: false
  };

  // The page as it is without a replay: the title menu.
  watch.playUrl = function () {
    var rest = new URLSearchParams(location.search);
    rest.delete("replay");
    rest.delete("replay-file");
    var query = rest.toString();
    return location.pathname + (query ? "?" + query : "");
  };

  // ---- The button that picks a file, in the line under the picture.
  var bar = document.getElementById("bar");
  var chooser = document.createElement("input");
  chooser.type = "file";
  chooser.accept = ".replay";
  chooser.hidden = true;
  var pick = document.createElement("button");
  pick.type = "button";
  pick.id = "watch-file";
  pick.textContent = "Watch a replay…";
  pick.addEventListener("click", function () { chooser.click(); });
  chooser.addEventListener("change", function () {
    var file = chooser.files[0];
    if (!file) return;
    if (file.size > MostBytes) {
      window.talveraNotice("watch", "That file is far larger than any replay.");
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      var text = "";
      for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
      sessionStorage.setItem(PickedKey, btoa(text));
      sessionStorage.setItem(PickedNameKey, file.name);
      var rest = new URLSearchParams(location.search);
      rest.delete("replay");
      rest.set("replay-file", "");
      location.assign(location.pathname + "?" + rest.toString());
    });
  });
  if (bar) {
    bar.appendChild(pick);
    bar.appendChild(chooser);
  }

  // ---- While a replay plays, and after it.
  watch.turn = function (turn) {
    if (watch.tracing) watch.turns.push(turn);
  };
  watch.end = function () {
    watch.ended = true;
  };
})();
