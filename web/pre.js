// SPDX-License-Identifier: MIT
// Runs before the game's main: the player's folder /save is an IDBFS folder
// kept in the page's IndexedDB, loaded before main so the record is read as
// from a disk (engine/platform/WebStorage.h). zvSyncSaves copies what was
// written since to IndexedDB; a call during a copy asks for one more after
// it. The page also syncs as it is hidden or left.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('zorvane-save-folder');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Saves: the stored record could not be loaded (' + err + '); starting afresh');
    removeRunDependency('zorvane-save-folder');
  });
});

(function () {
  var syncing = false;
  var again = false;
  Module.zvSyncSaves = function () {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('Saves: the record could not be stored (' + err + ')');
      if (again) {
        again = false;
        Module.zvSyncSaves();
      }
    });
  };
  if (typeof window !== 'undefined') {
    window.addEventListener('pagehide', function () { Module.zvSyncSaves(); });
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') Module.zvSyncSaves();
    });
  }
})();
