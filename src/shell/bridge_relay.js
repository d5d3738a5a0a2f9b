// Embedded at build time by the page bridge; see shell/bridge_scripts.h.
(function () {
  'use strict';
  var REQUEST = 'vidrana-bridge:request';
  var ANSWER = 'vidrana-bridge:answer';
  var handler = window.webkit.messageHandlers.@HANDLER@;
  // The commands some grant opens to remote content, and the origin of local
  // content, as the native side's check knows them.
  var OPEN_TO_REMOTE = new Set(@REMOTE_COMMANDS@);
  var LOCAL_ORIGIN = @LOCAL_ORIGIN@;

  function textOf(error) {
    // The engine rejects with an Error object; the page gets its text alone.
    if (error && typeof error === 'object' && 'message' in error) return String(error.message);
    return String(error);
  }

  function isLocalDocument() {
    var address = String(window.location.href);
    if (address.slice(0, LOCAL_ORIGIN.length) !== LOCAL_ORIGIN) return false;
    var next = address.charAt(LOCAL_ORIGIN.length);
    return next === '' || next === '/' || next === '?' || next === '#';
  }

  // The native check's refusal, word for word.
  function refusalText(command) {
    return 'Command ' + command.replace(/[\u0000-\u001f\u007f]/g, function (c) {
      return '\\u00' + (c.charCodeAt(0) < 16 ? '0' : '') + c.charCodeAt(0).toString(16);
    }) + ' not allowed by ACL';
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
      var command = String(data.command).toWellFormed();
      // A request that the check can only refuse is refused here: the native
      // side would answer it the same way, and every message it receives sets
      // its script engine to work, which wakes the idle desktop afterwards.
      if (!OPEN_TO_REMOTE.has(command) && !isLocalDocument()) {
        answer(false, refusalText(command));
        return;
      }
      sent = handler.postMessage({command: command, args: data.args});
    } catch (error) {
      answer(false, textOf(error));
      return;
    }
    sent.then(function (value) { answer(true, value); },
              function (error) { answer(false, textOf(error)); });
  });
})();
