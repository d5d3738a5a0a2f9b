#pragma once

#include <functional>
#include <string>
#include <vector>

#include "notify/notification_content.h"

namespace notify {

struct NoticeAction {
  std::string key;  // "default" is a click on the notification itself
  std::string label;
};

// Called with the key of the action the user chose, in the default main
// context (the program's main loop), until the notice is closed.
using NoticeActionHandler = std::function<void(const std::string& key)>;

// A desktop notification that offers actions, sent from the connection the
// launcher entry keeps for the life of the process (so that the server's
// ActionInvoked reaches a sender still there), with the "desktop-entry" hint
// naming our desktop file. Only the notification server's signals for ids
// sent here are heeded. Returns at once; a failure sends nothing and is not
// reported. Callable from any thread.
void deliver_notice_with_actions(NotificationContent content, std::vector<NoticeAction> actions,
                                 NoticeActionHandler handler);

}  // namespace notify
