// Replaces the page's Notification interface with one that asks the desktop
// client through its command bridge. Runs at document start in top-level
// documents only, after the bridge has been installed.
(function () {
  'use strict';

  var invoke = window.vidranaBridge.invoke;

  // Set to false by text substitution before the script is registered; when
  // true the start-up query would be answered from the current value.
  var settlePermissionLocally = __SETTLE_PERMISSION_LOCALLY__;

  var permissionValue = 'default';
  var updatingPermission = false;

  function setPermission(value) {
    updatingPermission = true;
    try {
      Notification.permission = value;
    } finally {
      updatingPermission = false;
    }
  }

  function Notification(title, options) {
    var notificationOptions = options || {};
    // Strict mode: writing into a frozen object throws a TypeError here, before
    // anything is sent.
    notificationOptions.title = title;
    Object.freeze(notificationOptions);
    invoke('plugin:notification|notify', {options: notificationOptions});
  }

  Object.defineProperty(Notification, 'permission', {
    enumerable: true,
    get: function () {
      return permissionValue;
    },
    set: function (value) {
      if (!updatingPermission) {
        throw new Error('Readonly property');
      }
      permissionValue = value;
    },
  });

  Notification.requestPermission = function () {
    return invoke('plugin:notification|request_permission').then(function (permission) {
      if (permission === 'default' || permission === 'granted' || permission === 'denied') {
        setPermission(permission);
      }
      return permission;
    });
  };

  window.Notification = Notification;

  var permissionQuery = settlePermissionLocally
    ? Promise.resolve(permissionValue === 'granted')
    : invoke('plugin:notification|is_permission_granted');
  // Not awaited, and a refusal is left unhandled: the value stays "default".
  permissionQuery.then(function (granted) {
    if (granted === true) {
      setPermission('granted');
    }
  });
})();
