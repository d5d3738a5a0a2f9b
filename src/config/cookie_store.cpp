#include "config/cookie_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <memory>

namespace config {
namespace {

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// The engine's cookie table and the columns it reads and writes.
constexpr const char* ENGINE_SCHEMA_QUERY =
    "SELECT id, name, value, host, path, expiry, lastAccessed, isSecure, isHttpOnly, sameSite "
    "FROM moz_cookies LIMIT 0";

CookieStoreState state_of_error(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_ERROR:  // among others, no such table or column
      return CookieStoreState::Damaged;
    default:
      return CookieStoreState::Unknown;
  }
}

CookieStoreState run(sqlite3* db, const char* sql, bool expect_ok_row) {
  sqlite3_stmt* raw = nullptr;
  int code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Statement statement(raw, sqlite3_finalize);
  if (code != SQLITE_OK) return state_of_error(code);
  code = sqlite3_step(statement.get());
  if (code == SQLITE_ROW && expect_ok_row) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    return text != nullptr && std::string(text) == "ok" ? CookieStoreState::Usable
                                                        : CookieStoreState::Damaged;
  }
  if (code == SQLITE_ROW || code == SQLITE_DONE) return CookieStoreState::Usable;
  return state_of_error(code);
}

std::string utc_stamp(std::time_t now) {
  std::tm parts{};
  gmtime_r(&now, &parts);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &parts);
  return text.data();
}

bool exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

CookieStoreState check_cookie_store(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || status.st_size == 0) return CookieStoreState::Usable;
  if (!S_ISREG(status.st_mode)) return CookieStoreState::Unknown;

  sqlite3* raw = nullptr;
  const int code =
      sqlite3_open_v2(path.c_str(), &raw,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
  Database db(raw, sqlite3_close);
  if (code != SQLITE_OK) return state_of_error(code);
  // Another process may hold the store for a moment; wait a little for it.
  sqlite3_busy_timeout(db.get(), 2000);

  // A file cut short or overwritten fails here even when its first page is
  // intact; a sound store without the engine's table fails the query after.
  const CookieStoreState integrity = run(db.get(), "PRAGMA quick_check", true);
  if (integrity != CookieStoreState::Usable) return integrity;
  return run(db.get(), ENGINE_SCHEMA_QUERY, false);
}

std::optional<std::string> move_cookie_store_aside(const std::string& path, std::time_t now) {
  const std::string stem = path + ".corrupto-" + utc_stamp(now);
  std::string aside = stem;
  for (int n = 2; exists(aside) || exists(aside + "-journal") || exists(aside + "-wal"); ++n) {
    aside = stem + "-" + std::to_string(n);
  }
  if (std::rename(path.c_str(), aside.c_str()) != 0) return std::nullopt;
  // A journal left beside a new store would be played into it.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const std::string from = path + suffix;
    if (exists(from)) std::rename(from.c_str(), (aside + suffix).c_str());
  }
  return aside;
}

}  // namespace config
