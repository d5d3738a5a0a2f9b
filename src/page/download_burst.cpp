/*
 * Counts download results until a flush turns them into one notification. add_download_result
 * fills the burst and reports when it starts; flush_download_burst words the message and empties
 * the burst. The notice functions offer actions and translate the chosen key back; the offer is
 * read from the same counts, so it must be asked for before the flush resets them.
 */
#include "page/download_burst.h"

#include "base/user_texts.h"
#include "page/download_file.h"

namespace page {

bool add_download_result(DownloadBurst& burst, DownloadResult result, std::string_view name) {
  // Taken before the counts rise; afterwards no result would look like the first.
  bool opens = burst.finished == 0 && burst.failed == 0;
  if (opens) {
    burst.first_name = std::string(name);
    burst.first_result = result;
  }
  (result == DownloadResult::Finished ? burst.finished : burst.failed) += 1;
  return opens;
}

std::optional<notify::NotificationContent> flush_download_burst(DownloadBurst& burst) {
  DownloadBurst ended = std::move(burst);
  // Moving leaves the plain counters as they were; without this reset the next result would not
  // open a new burst.
  burst = DownloadBurst{};
  unsigned total = ended.finished + ended.failed;
  if (total == 0) return std::nullopt;
  if (total == 1) {
    return ended.first_result == DownloadResult::Finished
               ? download_finished_message(ended.first_name)
               : download_failed_message(ended.first_name);
  }
  if (ended.finished == 0) {
    return notify::NotificationContent{texts::downloads_failed_title(ended.failed),
                                       std::string(texts::DOWNLOADS_TRY_AGAIN)};
  }
  // At least one file finished here, so only the sentence about failures is optional.
  std::string body(ended.finished == 1 ? texts::DOWNLOADS_SAVED_ONE : texts::DOWNLOADS_SAVED_MANY);
  if (ended.failed > 0) body += " " + texts::downloads_also_failed(ended.failed);
  return notify::NotificationContent{texts::downloads_finished_title(ended.finished), body};
}

std::vector<notify::NoticeAction> download_notice_actions(const DownloadBurst& burst) {
  if (burst.finished != 1 || burst.failed != 0) return {};
  return {
      {"default", std::string(texts::DOWNLOAD_OPEN_BUTTON)},
      {"open", std::string(texts::DOWNLOAD_OPEN_BUTTON)},
      {"show", std::string(texts::DOWNLOAD_SHOW_BUTTON)},
  };
}

std::optional<NoticeChoice> download_notice_choice(std::string_view key) {
  if (key == "default" || key == "open") return NoticeChoice::Open;
  if (key == "show") return NoticeChoice::ShowInFolder;
  return std::nullopt;
}

}  // namespace page
