/*
 * Keeps a small state machine per site: one free download, then a question, then a standing
 * answer. decide_download opens the question and queues ids, and answer_downloads_question settles
 * it and hands the queue back under one shared verdict. Nothing here locks, so calls on the same
 * state must not overlap.
 */
#include "page/automatic_downloads.h"

namespace page {

DownloadVerdict decide_download(AutomaticDownloads& downloads, std::string_view site,
                                bool user_gesture, std::uint64_t download) {
  // Returns before the lookup, so a download with a gesture does not use up the site's free one.
  if (user_gesture) return DownloadVerdict::Proceed;
  auto found = downloads.sites.find(site);
  if (found == downloads.sites.end()) {
    found = downloads.sites.emplace(std::string(site), AutomaticDownloads::Site{}).first;
  }
  AutomaticDownloads::Site& state = found->second;
  using Answer = AutomaticDownloads::Answer;
  switch (state.answer) {
    case Answer::Allowed:
      return DownloadVerdict::Proceed;
    case Answer::Refused:
      return DownloadVerdict::Refuse;
    case Answer::Asking:
      // The download that opened the question is already in the queue, so with a limit of 10 only
      // nine more can wait.
      if (state.held.size() >= MAX_HELD_DOWNLOADS) return DownloadVerdict::Refuse;
      state.held.push_back(download);
      return DownloadVerdict::Hold;
    case Answer::None:
      break;
  }
  if (!state.used_first) {
    state.used_first = true;
    return DownloadVerdict::Proceed;
  }
  state.answer = Answer::Asking;
  state.held.push_back(download);
  return DownloadVerdict::Ask;
}

std::vector<HeldDownload> answer_downloads_question(AutomaticDownloads& downloads,
                                                    std::string_view site, bool allowed) {
  auto found = downloads.sites.find(site);
  // An unknown site or a repeated answer changes nothing: the first answer stands.
  if (found == downloads.sites.end() ||
      found->second.answer != AutomaticDownloads::Answer::Asking) {
    return {};
  }
  AutomaticDownloads::Site& state = found->second;
  state.answer =
      allowed ? AutomaticDownloads::Answer::Allowed : AutomaticDownloads::Answer::Refused;
  DownloadVerdict verdict = allowed ? DownloadVerdict::Proceed : DownloadVerdict::Refuse;
  std::vector<HeldDownload> held;
  for (std::uint64_t download : state.held) held.push_back(HeldDownload{download, verdict});
  state.held.clear();
  return held;
}

}  // namespace page
