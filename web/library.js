// Helpers of Emscripten's own library that SDL's audio and event code call
// without declaring them: the backend names this function so they are kept.
mergeInto(LibraryManager.library, {
  talvera_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  talvera_keep_sdl_helpers: function() {},
});
