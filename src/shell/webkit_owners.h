#pragma once

// Owners for the engine's boxed types that are not GObjects.

#include <webkit2/webkit2.h>

#include <memory>

#include "glib/free_with.h"

namespace shell {

using UserScriptOwner =
    std::unique_ptr<WebKitUserScript, glib::FreeWith<WebKitUserScript, webkit_user_script_unref>>;
using ScriptMessageReplyOwner =
    std::unique_ptr<WebKitScriptMessageReply,
                    glib::FreeWith<WebKitScriptMessageReply, webkit_script_message_reply_unref>>;
using MemoryPressureSettingsOwner = std::unique_ptr<
    WebKitMemoryPressureSettings,
    glib::FreeWith<WebKitMemoryPressureSettings, webkit_memory_pressure_settings_free>>;

}  // namespace shell
