#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notify/action_notice.h"
#include "notify/notification_content.h"

namespace page {

// Download results that end close together become one notification instead
// of one each. The window starts with the first result and is not stretched
// by later ones, so that a steady trickle still gets told within it.
inline constexpr unsigned DOWNLOAD_BURST_SECONDS = 3;

enum class DownloadResult { Finished, Failed };

struct DownloadBurst {
  unsigned finished = 0;
  unsigned failed = 0;
  std::string first_name;  // the name of the first result, for a lone one
  DownloadResult first_result = DownloadResult::Finished;
};

// True when this result opens a burst: the shell then calls
// flush_download_burst DOWNLOAD_BURST_SECONDS later.
bool add_download_result(DownloadBurst& burst, DownloadResult result, std::string_view name);

// The notification for the results since the last flush, which it forgets:
// a lone result keeps its single-file message with its name; several say how
// many finished and how many failed. Nothing when there were none.
std::optional<notify::NotificationContent> flush_download_burst(DownloadBurst& burst);

// What the notification of a burst offers: for one finished file, to open it
// (also on a click on the notification, the "default" action) and to show it
// in its folder; nothing for a failure or several results, which name no one
// file. Called before the flush.
std::vector<notify::NoticeAction> download_notice_actions(const DownloadBurst& burst);

enum class NoticeChoice { Open, ShowInFolder };

// What the notification's action `key` asks for; nothing for a key of no
// action of ours.
std::optional<NoticeChoice> download_notice_choice(std::string_view key);

}  // namespace page
