#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace page {

// Downloads a site starts without the user's click: the first one proceeds,
// for the next one the user is asked once whether the site may download
// several files, and the answer holds for the run. One for the application.
struct AutomaticDownloads {
  enum class Answer { None, Asking, Allowed, Refused };
  struct Site {
    bool used_first = false;
    Answer answer = Answer::None;
    std::vector<std::uint64_t> held;  // waiting for the answer, in order
  };
  std::map<std::string, Site, std::less<>> sites;
};

enum class DownloadVerdict {
  Proceed,  // let it run
  Ask,      // hold it and ask the question (several_downloads_question)
  Hold,     // hold it; the question is already open
  Refuse,   // cancel it at once
};

// Downloads held while one question is open; later ones are refused, so that
// a page starting hundreds cannot keep hundreds waiting.
inline constexpr std::size_t MAX_HELD_DOWNLOADS = 10;

// `site` is the origin of the page the download comes from; `download` is the
// shell's own id for it, handed back by answer_downloads_question when the
// verdict was Ask or Hold. A download with the user's gesture always proceeds.
DownloadVerdict decide_download(AutomaticDownloads& downloads, std::string_view site,
                                bool user_gesture, std::uint64_t download);

struct HeldDownload {
  std::uint64_t download;
  DownloadVerdict verdict;  // Proceed or Refuse

  bool operator==(const HeldDownload&) const = default;
};

// The user answered the question for `site` (a question closed without an
// answer counts as a refusal). Returns what to do with each held download;
// ids the shell no longer has (the download ended meanwhile) it skips.
std::vector<HeldDownload> answer_downloads_question(AutomaticDownloads& downloads,
                                                    std::string_view site, bool allowed);

}  // namespace page
