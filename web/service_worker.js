// Keeps the game's page for playing offline: every file of one build of the
// page in one cache, named after the game's version and the build, so that
// the page is always served whole from one build and never from two.
// - On install: the files the title needs (the page, the game's code, the
//   title's pictures and effects), ahead of any need.
// - Later files (the music, the later pictures) as the page fetches them:
//   through this worker once it controls the page, and on the first visit,
//   which it does not control, from the list of what the page has fetched
//   (its "keep" message), out of the browser's HTTP cache.
// - Every file is checked against the build's own fingerprint of it before it
//   is kept or served: a file of another build (the server has moved on to a
//   newer version while this one still runs) is neither kept nor served.
// - A newer build waits until no page of this one is open, then removes every
//   other cache of the page at this address (earlier builds) when it starts.
// Only GET requests for the page's own files, under the folder the worker
// was registered from, are answered; anything else goes to the network
// untouched. The page may live in any folder of a site (/play/, say).
"use strict";

// What scripts/web.sh fills in for each build: the game's version, the
// build's identity (a fingerprint of its files), every file of the page with
// the first 16 hex digits of its SHA-256, and the files kept on install.
var Build = null;

var ScopePath = new URL(self.registration.scope).pathname;  // ends with "/"
var CachePrefix = "talvera-";
// Caches of other folders of the same site (another copy of the game) are
// not ours: the folder is part of the name.
var CacheName = CachePrefix + Build.version + "-" + Build.id + " " + ScopePath;

function isOurs(name) {
  return name.indexOf(CachePrefix) === 0 && name.slice(-(ScopePath.length + 1)) === " " + ScopePath;
}

// The page itself by its folder's address, as it is visited (and so found
// in the HTTP cache after the first visit).
function urlOf(name) {
  return new URL(name === "index.html" ? "" : encodeURI(name), self.registration.scope).href;
}

function hexOf(buffer) {
  return Array.from(new Uint8Array(buffer).slice(0, 8), function (byte) {
    return (byte < 16 ? "0" : "") + byte.toString(16);
  }).join("");
}

// A file of this build from the network (or the HTTP cache, by `mode`),
// read whole and checked: a response to keep and serve, or a failure.
function fetchChecked(name, mode) {
  return fetch(urlOf(name), { cache: mode, credentials: "same-origin", redirect: "error" }).then(function (response) {
    if (response.status !== 200) throw new Error(name + ": " + response.status);
    return response.arrayBuffer().then(function (bytes) {
      return crypto.subtle.digest("SHA-256", bytes).then(function (digest) {
        if (hexOf(digest) !== Build.files[name]) {
          var mismatch = new Error(name + " is not the file of this build");
          mismatch.otherBuild = true;
          throw mismatch;
        }
        return new Response(bytes, { status: 200, statusText: response.statusText, headers: response.headers });
      });
    });
  });
}

// A file of this build: by way of the HTTP cache (`mode`), and when that
// gives another build's file, from the server itself.
function fetchOfThisBuild(name, mode) {
  return fetchChecked(name, mode).catch(function (error) {
    if (!error.otherBuild) throw error;
    return fetchChecked(name, "reload");
  });
}

// Puts a file into the cache unless it is there: from the HTTP cache when
// that holds this build's file, however old (a file the page has just
// fetched costs nothing), else from the server.
function keep(cache, name) {
  var url = urlOf(name);
  return cache.match(url).then(function (found) {
    if (found) return;
    return fetchOfThisBuild(name, "force-cache").then(function (response) {
      return cache.put(url, response);
    });
  });
}

// Runs `work` on each name, `lanes` at a time.
function eachOf(names, lanes, work) {
  var queue = names.slice();
  function next() {
    var name = queue.shift();
    return name === undefined ? Promise.resolve() : work(name).then(next);
  }
  var running = [];
  for (var i = 0; i < lanes; i++) running.push(next());
  return Promise.all(running);
}

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CacheName).then(function (cache) {
    return eachOf(Build.title, 4, function (name) { return keep(cache, name); });
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return isOurs(name) && name !== CacheName;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }));
});

// The first visit's files, which the page fetched before this worker ran.
// One that cannot be had now is left for the page's next visit to bring.
self.addEventListener("message", function (event) {
  var names = event.data && Array.isArray(event.data.keep) ? event.data.keep : [];
  names = names.filter(function (name) { return Object.prototype.hasOwnProperty.call(Build.files, name); });
  if (!names.length) return;
  event.waitUntil(caches.open(CacheName).then(function (cache) {
    return eachOf(names, 2, function (name) {
      return keep(cache, name).catch(function () {});
    });
  }));
});

// The page's file a request asks for, or null when it is not one of them.
// The page itself answers for its folder and for index.html, whatever the
// query (?stats, say).
function fileOf(request) {
  if (request.method !== "GET") return null;
  var url = new URL(request.url);
  if (url.origin !== self.location.origin || url.pathname.indexOf(ScopePath) !== 0) return null;
  var name;
  try {
    name = decodeURIComponent(url.pathname.slice(ScopePath.length));
  } catch (error) {
    return null;
  }
  if (request.mode === "navigate" && name === "") name = "index.html";
  else if (url.search && !(request.mode === "navigate" && name === "index.html")) return null;
  return Object.prototype.hasOwnProperty.call(Build.files, name) ? name : null;
}

self.addEventListener("fetch", function (event) {
  var name = fileOf(event.request);
  if (name === null) return;
  event.respondWith(caches.open(CacheName).then(function (cache) {
    var url = urlOf(name);
    return cache.match(url).then(function (found) {
      if (found) return found;
      return fetchOfThisBuild(name, "default").then(function (response) {
        // Kept in the background: the page has its file at once.
        event.waitUntil(cache.put(url, response.clone()).catch(function () {}));
        return response;
      }, function (error) {
        if (!error.otherBuild) throw error;
        // The server has a newer build: the page running is of this one.
        return new Response("", { status: 409, statusText: "Another version of the game" });
      });
    });
  }));
});
