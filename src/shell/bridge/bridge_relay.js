// Embedded at build time by the page bridge; see bridge_scripts.h beside it.
(function () {
  'use strict';
  var REQUEST = 'vidrana-bridge:request';
  var ANSWER = 'vidrana-bridge:answer';
  var handler = window.webkit.messageHandlers.@HANDLER@;

  function textOf(error) {
    // The engine rejects with an Error object; the page gets its text alone.
    if (error && typeof error === 'object' && 'message' in error) return String(error.message);
    return String(error);
  }

  window.addEventListener('message', function (event) {
    if (event.source !== window) return;
    var data = event.data;
    if (!data || typeof data !== 'object' || data.channel !== REQUEST) return;
    var id = data.id;
    function answer(ok, payload) {
      var message = {channel: ANSWER, id: id, ok: ok};
      if (ok) {
        message.value = payload;
      } else {
        message.error = payload;
      }
      window.postMessage(message, '*');
    }
    var sent;
    try {
      // Lone surrogates have no UTF-8 form: replaced here, the native side
      // judges and names the whole command rather than a cut-off one.
      sent = handler.postMessage({command: String(data.command).toWellFormed(), args: data.args});
    } catch (error) {
      answer(false, textOf(error));
      return;
    }
    sent.then(function (value) { answer(true, value); },
              function (error) { answer(false, textOf(error)); });
  });
})();
