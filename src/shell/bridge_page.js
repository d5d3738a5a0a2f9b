// Embedded at build time by the page bridge; see shell/bridge_scripts.h.
(function () {
  'use strict';
  var REQUEST = 'vidrana-bridge:request';
  var ANSWER = 'vidrana-bridge:answer';
  var post = window.postMessage.bind(window);
  var pending = new Map();
  var nextId = 1;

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
      var id = nextId++;
      pending.set(id, {resolve: resolve, reject: reject});
      try {
        post({channel: REQUEST, id: id, command: String(command),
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
