// Embedded at build time by the page bridge; see bridge_scripts.h beside it.
(function () {
  'use strict';
  var REQUEST = 'vidrana-bridge:request';
  var ANSWER = 'vidrana-bridge:answer';
  var post = window.postMessage.bind(window);
  var pending = new Map();
  var nextId = 1;
  // The commands some grant opens to remote content, and the origin of local
  // content, as the native side's check knows them.
  var OPEN_TO_REMOTE = new Set(@REMOTE_COMMANDS@);
  var LOCAL_ORIGIN = @LOCAL_ORIGIN@;

  function isLocalDocument() {
    var address = String(window.location.href);
    if (address.slice(0, LOCAL_ORIGIN.length) !== LOCAL_ORIGIN) return false;
    var next = address.charAt(LOCAL_ORIGIN.length);
    return next === '' || next === '/' || next === '?' || next === '#';
  }

  // The native check's refusal, word for word: control characters as \u00XX.
  function refusalText(command) {
    var shown = '';
    for (var i = 0; i < command.length; i++) {
      var code = command.charCodeAt(i);
      shown += code < 0x20 || code === 0x7f
          ? '\\u00' + (code < 16 ? '0' : '') + code.toString(16) : command.charAt(i);
    }
    return 'Command ' + shown + ' not allowed by ACL';
  }

  window.addEventListener('message', function (event) {
    // Answers come from the relay in this window only; a frame cannot settle
    // a request of the top-level document.
    if (event.source !== window) return;
    var data = event.data;
    if (!data || typeof data !== 'object' || data.channel !== ANSWER) return;
    var entry = pending.get(data.id);
    if (!entry) return;
    pending.delete(data.id);
    if (data.ok) {
      entry.resolve(data.value);
    } else {
      entry.reject(String(data.error));
    }
  });

  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      var id;
      try {
        // Whole, as the relay sends it on: lone surrogates become U+FFFD.
        var name = String(command).toWellFormed();
        // A request that the check can only refuse is refused here, in the
        // check's words: the native side would answer it the same way, and
        // sending it would cost a relay in every page and work in the UI
        // process after every load. Whatever may be allowed goes on to the
        // native check, which alone decides.
        if (!OPEN_TO_REMOTE.has(name) && !isLocalDocument()) {
          reject(refusalText(name));
          return;
        }
        // Only a request that is sent waits for an answer.
        id = nextId++;
        pending.set(id, {resolve: resolve, reject: reject});
        post({channel: REQUEST, id: id, command: name,
              args: args === undefined ? {} : args}, '*');
      } catch (error) {
        pending.delete(id);
        reject(String(error && error.message !== undefined ? error.message : error));
      }
    });
  }

  Object.defineProperty(window, '@OBJECT@', {
    value: Object.freeze({invoke: invoke}),
    writable: false, enumerable: false, configurable: false,
  });
  Object.defineProperty(window, '@FLAG@', {
    value: true, writable: false, enumerable: false, configurable: false,
  });
})();
