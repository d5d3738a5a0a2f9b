#pragma once

// Inside the shell only: what every web view of the application gets at
// document start, and the way page requests reach native code.

#include <webkit2/webkit2.h>

#include <functional>

#include "config/permission_check.h"
#include "shell/app/application_state.h"

namespace shell {

// What the page sees of the bridge in each top-level document:
// `window.vidranaBridge.invoke(command, args)` returns a promise that resolves
// with the handler's answer or rejects with the error text as a string, and
// `window.vidranaDesktop` is a read-only true. The plugins' page scripts run
// after these, at document start, in top-level documents only.
inline constexpr const char* PAGE_BRIDGE_OBJECT = "vidranaBridge";
inline constexpr const char* PAGE_DESKTOP_FLAG = "vidranaDesktop";

// Who sends the view's requests, as the shell knows it: the label of the
// window that shows the view and the origin of the document it committed.
// Main thread only.
using PageSender = std::function<config::RequestSender()>;

// The shell serves nothing under the local origin, so a load there can only
// fail, and the engine would then show its error page under that very URI,
// which the check would take for local content. A view whose load of such an
// address fails keeps the page it had.
bool is_unserved_local_address(const char* uri);

// Main thread only; once per web view, before it loads anything. Each request
// passes the permission check with the sender `sender` gives; nothing the
// page sends decides who sent it.
void install_page_bridge(WebKitUserContentManager* manager, const ApplicationState& app,
                         PageSender sender);

}  // namespace shell
