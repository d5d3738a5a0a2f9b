// The data directory and its cookie store, in a scratch directory on disk:
// modes are narrowed only on what is the user's own, and a damaged store is
// put aside.
#include "config/private_data_directory.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "config/cookie_store.h"

namespace {

namespace fs = std::filesystem;
using config::CookieStoreState;

// 2026-12-15 16:15:00 UTC.
constexpr std::time_t NOW = 1797351300;

// A directory of its own for each test or case, removed with its content when the object goes out
// of scope, also when a fatal check leaves the test early.
struct Scratch {
  Scratch() {
    // mkdtemp writes the unique name over the six X characters, so it needs a string that can be
    // changed.
    std::string pattern = (fs::temp_directory_path() / "vidrana-data-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
  }
  ~Scratch() {
    std::error_code ignored;
    // Removing the content needs write and search permission on the root, which a test may have
    // narrowed. The error_code forms keep the destructor from throwing.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
  }
  fs::path root;
};

// Uses lstat, so a link as the last part of the path would report its own mode; the cases
// therefore name the link's target. The mask drops the file type but keeps the sticky and set-id
// bits, so a shared directory reads as 01777.
mode_t mode_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The mode is set by a separate chmod because the umask narrows the mode given at creation. An
// existing directory gets the new mode too.
void make_directory(const fs::path& path, mode_t mode) {
  fs::create_directories(path);
  ::chmod(path.c_str(), mode);
}

void write_file(const fs::path& path, const std::string& bytes, mode_t mode) {
  // The temporary stream is closed at the end of this statement, so the bytes are written out
  // before the mode changes. An existing file is emptied first.
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
}

// Opening creates a missing file but keeps an existing one, so callers remove what must not
// remain. A failed ASSERT returns from this helper only, and the calling test goes on.
void sql(const fs::path& path, const char* statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The engine's cookie table as it lays it out, with enough rows to span pages.
void make_engine_store(const fs::path& path) {
  // The recursive query counts from 1 to 400, and hex turns 40 random bytes into 80 characters, so
  // the values alone take 32,000 bytes.
  sql(path,
      "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT, host TEXT, "
      "path TEXT, expiry INTEGER, lastAccessed INTEGER, isSecure INTEGER, isHttpOnly INTEGER, "
      "sameSite INTEGER);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
      "INSERT INTO moz_cookies (name, value, host, path, expiry, lastAccessed, isSecure, "
      "isHttpOnly, sameSite) SELECT 'c' || i, hex(randomblob(40)), '127.0.0.1', '/', "
      "1900000000, 0, 0, 1, 0 FROM n;");
}

// A missing file gives an empty string as well, so an empty result alone does not show that the
// file exists.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PrepareDataDirectory, NarrowsOnlyWhatIsTheUsersOwn) {
  const uid_t me = ::geteuid();
  struct Case {
    const char* what;
    std::function<void(const fs::path& root, const fs::path& data)> arrange;
    // The user id that the function is told to treat as the owner. Passing me + 1 makes the test's
    // own files look like someone else's, since changing their real owner would need privileges.
    uid_t user;
    bool keep_session;
    // Where to look afterwards, relative to the scratch root, and the mode it
    // must have.
    std::vector<std::pair<std::string, mode_t>> modes;
  };
  const Case cases[] = {
      {"missing: made for the user alone",
       [](auto&, auto&) {},
       me,
       true,
       {{"share/data", 0700}, {"share/data/cookies", 0600}}},
      {"own directory, too open",
       [](auto&, auto& data) { make_directory(data, 0755); },
       me,
       true,
       {{"share/data", 0700}}},
      {"own directory with an open cookie file",
       [](auto&, auto& data) {
         make_directory(data, 0700);
         // The directory is already narrow enough, so this case isolates the narrowing of the
         // cookie file.
         write_file(data / "cookies", "", 0666);
       },
       me,
       true,
       {{"share/data/cookies", 0600}}},
      {"link to the user's own directory",
       [](auto& root, auto& data) {
         // A link is acceptable when its target is the user's own directory; the narrowing then
         // applies to the target.
         make_directory(root / "elsewhere", 0755);
         fs::create_directories(data.parent_path());
         fs::create_directory_symlink(root / "elsewhere", data);
       },
       me,
       true,
       {{"elsewhere", 0700}, {"elsewhere/cookies", 0600}}},
      {"link to a shared sticky directory",
       [](auto& root, auto& data) {
         // Ownership alone is not enough: the test's user owns this directory too, yet it is open
         // to everybody and sticky, so it must be refused and keep its mode.
         make_directory(root / "shared", 01777);
         fs::create_directories(data.parent_path());
         fs::create_directory_symlink(root / "shared", data);
       },
       me,
       false,
       {{"shared", 01777}}},
      {"a regular file",
       [](auto&, auto& data) {
         fs::create_directories(data.parent_path());
         // Something other than a directory is in the way. It must keep its mode, and the session
         // is not kept.
         write_file(data, "mine", 0644);
       },
       me,
       false,
       {{"share/data", 0644}}},
      {"someone else's directory",
       [](auto&, auto& data) { make_directory(data, 0755); },
       me + 1,
       false,
       {{"share/data", 0755}}},
      {"link to someone else's directory",
       [](auto& root, auto& data) {
         make_directory(root / "theirs", 0755);
         fs::create_directories(data.parent_path());
         fs::create_directory_symlink(root / "theirs", data);
       },
       me + 1,
       false,
       {{"theirs", 0755}}},
      {"a dangling link",
       [](auto& root, auto& data) {
         fs::create_directories(data.parent_path());
         fs::create_directory_symlink(root / "nowhere", data);
       },
       me,
       false,
       {}},
      {"cookie file linked to another file",
       [](auto& root, auto& data) {
         make_directory(data, 0700);
         write_file(root / "other", "x", 0644);
         // The store itself may not be a link, unlike the directory that holds it. The target
         // keeps 0644, which shows that no mode change went through the link.
         fs::create_symlink(root / "other", data / "cookies");
       },
       me,
       false,
       {{"other", 0644}}},
  };
  for (const Case& c : cases) {
    // A new scratch directory for each case, so nothing arranged for one can affect the next.
    Scratch scratch;
    // The parent does not exist yet, so in the first case the function has to create both levels.
    const fs::path data = scratch.root / "share" / "data";
    c.arrange(scratch.root, data);
    const config::PreparedDataDirectory prepared =
        config::prepare_data_directory(data.string(), c.user, NOW);
    EXPECT_EQ(prepared.keep_session, c.keep_session) << c.what;
    // In this table a refusal leaves exactly one note and a success none. A damaged store, tested
    // further down, is the case that gives a note and still keeps the session.
    EXPECT_EQ(prepared.notes.size(), c.keep_session ? 0u : 1u) << c.what;
    for (const auto& [path, mode] : c.modes) {
      EXPECT_EQ(mode_of(scratch.root / path), mode) << c.what << ": " << path;
    }
    // Preparing must not create the target of a dangling link.
    EXPECT_FALSE(fs::exists(scratch.root / "nowhere")) << c.what;
  }
}

TEST(CookieStore, JudgesTheStoreByItsContent) {
  Scratch scratch;
  const fs::path store = scratch.root / "cookies";
  make_engine_store(store);
  // Kept in memory because the values are random: later cases write back these bytes, or half of
  // them, instead of building the store again.
  const std::string sound = contents(store);
  // Makes sure that the store is long enough for the half cut below to remove a large part of the
  // table.
  ASSERT_GT(sound.size(), 16384u);

  // The fixed seed gives the same noise on each run for the same size.
  std::mt19937 random(7);
  std::string noise(sound.size(), '\0');
  for (char& c : noise) c = static_cast<char>(random());

  struct Case {
    const char* what;
    std::function<void()> arrange;
    CookieStoreState expected;
  };
  const Case cases[] = {
      {"absent", [&] { fs::remove(store); }, CookieStoreState::Usable},
      {"empty", [&] { write_file(store, "", 0600); }, CookieStoreState::Usable},
      {"sound", [&] { write_file(store, sound, 0600); }, CookieStoreState::Usable},
      {"cut to half", [&] { write_file(store, sound.substr(0, sound.size() / 2), 0600); },
       CookieStoreState::Damaged},
      {"random bytes", [&] { write_file(store, noise, 0600); }, CookieStoreState::Damaged},
      {"a database of another schema",
       [&] {
         // SQLite would otherwise open the random bytes of the case before and fail to run the
         // statements.
         fs::remove(store);
         sql(store, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x');");
       },
       CookieStoreState::Damaged},
      {"the engine's table without a column",
       [&] {
         // This file and the one before are intact databases, yet both count as damaged: a usable
         // store must hold the engine's table with its columns.
         fs::remove(store);
         sql(store, "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT);");
       },
       CookieStoreState::Damaged},
      {"a directory", [&] { fs::remove(store), fs::create_directory(store); },
       CookieStoreState::Unknown},
  };
  for (const Case& c : cases) {
    // The cases share one path and run in order, so each must replace what the last one left. The
    // directory comes at the end, where no write_file has to follow it.
    c.arrange();
    EXPECT_EQ(config::check_cookie_store(store.string()), c.expected) << c.what;
    // Judging never changes the store.
    if (fs::is_regular_file(store)) {
      const std::string before = contents(store);
      config::check_cookie_store(store.string());
      EXPECT_EQ(contents(store), before) << c.what;
    }
  }
}

TEST(PrepareDataDirectory, MovesADamagedStoreAsideWithItsJournalAndKeepsTheSession) {
  Scratch scratch;
  const fs::path data = scratch.root / "data";
  make_directory(data, 0700);
  // An SQLite file starts with this format name followed by a NUL byte. Here a space follows, and
  // the whole text is shorter than the 100-byte header.
  write_file(data / "cookies", "SQLite format 3 but not really", 0600);
  // A journal left over, not a live one (those only the engine can judge).
  const std::string journal(512, '\0');
  write_file(data / "cookies-journal", journal, 0600);
  // Another store put aside in the same second keeps its name.
  write_file(data / "cookies.corrupto-20261215T161500Z", "older", 0600);

  const config::PreparedDataDirectory prepared =
      config::prepare_data_directory(data.string(), ::geteuid(), NOW);
  EXPECT_TRUE(prepared.keep_session);
  // NOW gives the stamp 20261215T161500Z. That name is already taken, so the suffix -2 is added
  // and the older file is not overwritten.
  const fs::path aside = data / "cookies.corrupto-20261215T161500Z-2";
  EXPECT_EQ(prepared.notes,
            std::vector<std::string>{"vidrana-desktop: el almacén de cookies " +
                                     (data / "cookies").string() +
                                     " estaba dañado; se ha apartado como " + aside.string()});
  EXPECT_EQ(contents(aside), "SQLite format 3 but not really");
  // SQLite finds a journal by the database name plus -journal, so the journal has to follow the
  // store to its new name, -2 included.
  EXPECT_EQ(contents(aside.string() + "-journal"), journal);
  EXPECT_EQ(contents(data / "cookies.corrupto-20261215T161500Z"), "older");
  // A journal left here would be taken as belonging to the fresh store.
  EXPECT_FALSE(fs::exists(data / "cookies-journal"));
  // A fresh, empty store for the engine to lay out.
  EXPECT_EQ(contents(data / "cookies"), "");
  // This also shows that the new store exists, since the empty content above would look the same
  // for a missing file.
  EXPECT_EQ(mode_of(data / "cookies"), 0600u);
}

}  // namespace
