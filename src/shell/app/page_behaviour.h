#pragma once

#include <functional>
#include <string>
#include <vector>

#include "notify/action_notice.h"
#include "notify/launcher_count.h"
#include "notify/notification_content.h"
#include "shell/app/application.h"

namespace shell {

// How the application's web views treat what their pages do beyond showing
// themselves: navigations and new windows, downloads, keys, closing, failed
// loads. Set once by the setup step before the first window is created.
struct PageBehaviour {
  // Navigations within it stay in the window; new windows on it open as a
  // second window of ours.
  std::string service_origin;
  // Tells the user about a finished or failed download, with the actions
  // the notification offers and what to do when one is chosen.
  std::function<void(notify::NotificationContent, std::vector<notify::NoticeAction>,
                     notify::NoticeActionHandler)>
      tell_user;
  // Shows the running downloads' progress on the launcher icon.
  std::function<void(const notify::LauncherProgress&)> show_download_progress;
};

void set_page_behaviour(Application& application, PageBehaviour behaviour);

}  // namespace shell
