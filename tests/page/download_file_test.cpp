/*
 * Checks the path of a download from suggested name to kept file: cleaning the name, choosing the
 * directory, judging whether the body is complete, and moving the temporary file to the first free
 * name. The pure functions are tested with tables. The KeepDownload fixture gives the tests that
 * touch files a directory of their own. Temporary names carry the number of the process writing
 * them, which is how leftovers of ended runs are told from downloads still running.
 */
#include "page/download_file.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(SafeDownloadName, Table) {
  // Only what follows the last slash or backslash counts, then control characters, leading dots
  // and spaces and trailing spaces go; if nothing is left the name is "descarga". The literal with
  // \x7f is split in two because the "c" after it is a hex digit and would be read as part of the
  // escape.
  const std::pair<std::string, std::string> cases[] = {
      {"presupuesto-42.pdf", "presupuesto-42.pdf"},
      {"../../.bashrc", "bashrc"},
      {"C:\\Users\\x\\factura.pdf", "factura.pdf"},
      {"dir/", "descarga"},
      {"", "descarga"},
      {"...", "descarga"},
      {" . hidden", "hidden"},
      {"a\nb\x01\x7f"
       "c.txt",
       "abc.txt"},
      {"ventana doble.dxf  ", "ventana doble.dxf"},
      {"año ñ.csv", "año ñ.csv"},
  };
  for (const auto& [suggested, expected] : cases) {
    EXPECT_EQ(page::safe_download_name(suggested), expected) << suggested;
  }
}

// The limit counts bytes while the cut must fall between characters: with 4 of 200 bytes taken by
// ".pdf", 196 remain, room for at most 98 two-byte "ñ".
TEST(SafeDownloadName, LongNamesAreCutAtACharacterKeepingTheExtension) {
  std::string name;
  for (int i = 0; i < 150; ++i) name += "ñ";  // 300 bytes
  std::string safe = page::safe_download_name(name + ".pdf");
  EXPECT_LE(safe.size(), 200u);
  // A cut through the middle of an "ñ" would leave a lone byte before ".pdf" and fail here.
  EXPECT_TRUE(safe.ends_with("ñ.pdf")) << safe;
}

// Number 0 leaves the name as it is. Only the last dot starts the extension, so "datos.tar.gz" is
// numbered before ".gz".
TEST(NumberedName, PutsTheNumberBeforeTheExtension) {
  EXPECT_EQ(page::numbered_name("presupuesto-42.pdf", 0), "presupuesto-42.pdf");
  EXPECT_EQ(page::numbered_name("presupuesto-42.pdf", 1), "presupuesto-42 (1).pdf");
  EXPECT_EQ(page::numbered_name("datos.tar.gz", 2), "datos.tar (2).gz");
  EXPECT_EQ(page::numbered_name("LEEME", 3), "LEEME (3)");
}

// A relative XDG value is treated as if it were unset, and with no home either there is no
// directory at all.
TEST(DownloadDirectory, XdgDirectoryElseDownloadsInHome) {
  EXPECT_EQ(page::download_directory("/home/a/Descargas", "/home/a"), "/home/a/Descargas");
  EXPECT_EQ(page::download_directory(std::nullopt, "/home/a"), "/home/a/Downloads");
  EXPECT_EQ(page::download_directory("relative", "/home/a"), "/home/a/Downloads");
  EXPECT_EQ(page::download_directory(std::nullopt, std::nullopt), std::nullopt);
}

// 1000 bytes of an announced 200000 are a cut transfer. An announced length of 0 means unknown,
// and a recoded body may differ from its announced length, so neither can show a shortfall.
TEST(DownloadComplete, AShortBodyIsNotComplete) {
  EXPECT_TRUE(page::download_complete(1000, 1000, false));
  EXPECT_FALSE(page::download_complete(1000, 200000, false));
  EXPECT_TRUE(page::download_complete(1000, 0, false));    // length unknown
  EXPECT_TRUE(page::download_complete(5000, 1000, true));  // recoded body
}

class KeepDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/keep-download-XXXXXX";
    // mkdtemp writes the final name into the buffer it is given, so pattern has to be a writable
    // array and not a string literal.
    directory_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(directory_); }

  std::string write(const std::string& name, const std::string& content, fs::perms perms) {
    std::string path = directory_ + "/" + name;
    // The unnamed stream closes at the end of this statement, so the content is on file before the
    // permissions change. Setting them afterwards gives the exact mode asked for, whatever the
    // umask.
    std::ofstream(path) << content;
    fs::permissions(path, perms);
    return path;
  }
  std::string read(const std::string& name) {
    std::ifstream in(directory_ + "/" + name);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string directory_;
};

TEST_F(KeepDownload, TakesTheFirstFreeNameAndNeverReplaces) {
  write("presupuesto-42.pdf", "first", fs::perms::owner_read | fs::perms::owner_write);
  write("presupuesto-42 (1).pdf", "second", fs::perms::owner_read | fs::perms::owner_write);
  // Given execute bits on purpose, so that the last check shows keep_download takes them away.
  std::string temporary = write(page::temporary_download_name(42, 7), "third",
                                fs::perms::owner_all | fs::perms::group_exec);

  base::Result<std::string> kept = page::keep_download(temporary, directory_, "presupuesto-42.pdf");
  ASSERT_TRUE(kept) << kept.error().description;
  // The plain name and number 1 are taken, so the first free one is number 2.
  EXPECT_EQ(kept.value(), "presupuesto-42 (2).pdf");
  EXPECT_EQ(read("presupuesto-42.pdf"), "first");
  EXPECT_EQ(read("presupuesto-42 (1).pdf"), "second");
  EXPECT_EQ(read("presupuesto-42 (2).pdf"), "third");
  EXPECT_FALSE(fs::exists(temporary));
  fs::perms perms = fs::status(directory_ + "/presupuesto-42 (2).pdf").permissions();
  EXPECT_EQ(perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
            fs::perms::none);
}

TEST_F(KeepDownload, AMissingTemporaryFileFailsAndTouchesNothing) {
  write("a.txt", "kept", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(page::keep_download(directory_ + "/missing", directory_, "a.txt"));
  EXPECT_EQ(read("a.txt"), "kept");
}

// The second argument sets apart names of the same writer; the first can be read back from the
// name, also with ".wkdownload" appended.
TEST(TemporaryDownloadName, IsHiddenAndNamesItsWriter) {
  std::string name = page::temporary_download_name(4242, 0xabcdef);
  EXPECT_TRUE(name.starts_with("."));
  EXPECT_NE(name, page::temporary_download_name(4242, 0xabcdf0));
  EXPECT_EQ(page::temporary_download_writer(name), 4242);
  EXPECT_EQ(page::temporary_download_writer(name + ".wkdownload"), 4242);
  // Near misses that must not be taken for ours: no writer number, a writer that is not a number,
  // and an unknown suffix at the end.
  for (const char* other : {"presupuesto.pdf", ".vidrana-descarga-0000000000abcdef.part",
                            ".vidrana-descarga-x-0000000000abcdef.part",
                            ".vidrana-descarga-12-0000000000abcdef.part.bak", ".part"}) {
    EXPECT_FALSE(page::temporary_download_writer(other)) << other;
  }
}

TEST_F(KeepDownload, StaleRemovesOnlyPartialFilesOfRunsThatEnded) {
  std::string ended = page::temporary_download_name(111, 1);
  std::string running = page::temporary_download_name(222, 2);
  write(ended, "partial", fs::perms::owner_read | fs::perms::owner_write);
  write(ended + ".wkdownload", "partial", fs::perms::owner_read | fs::perms::owner_write);
  write(running, "partial", fs::perms::owner_read | fs::perms::owner_write);
  write("presupuesto.pdf", "kept", fs::perms::owner_read | fs::perms::owner_write);
  // A link under our name is not ours to follow or remove.
  std::string linked = page::temporary_download_name(111, 3);
  // The link's name belongs to writer 111, which has ended, so the name alone would qualify it for
  // removal. It has to stay because it is a link.
  fs::create_symlink(directory_ + "/presupuesto.pdf", directory_ + "/" + linked);

  std::vector<std::string> removed =
      page::remove_stale_downloads(directory_, [](long process) { return process == 222; });
  // Directory entries come in no fixed order, so the result is sorted before it is compared.
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{ended, ended + ".wkdownload"}));
  EXPECT_TRUE(fs::exists(directory_ + "/" + running));
  EXPECT_TRUE(fs::is_symlink(directory_ + "/" + linked));
  EXPECT_EQ(read("presupuesto.pdf"), "kept");
}

TEST(DownloadMessages, NameTheFile) {
  EXPECT_NE(page::download_finished_message("a (1).pdf").body.find("«a (1).pdf»"),
            std::string::npos);
  EXPECT_NE(page::download_failed_message("corte.bin").body.find("«corte.bin»"), std::string::npos);
}

TEST(DocumentFileName, TheTitleAsAPdf) {
  // The extension is recognised in either case and not added twice. "pdf" without a dot is a plain
  // title, and an empty title gives an empty name. The first element spells out std::pair so that
  // the list's type can be deduced.
  for (auto [title, expected] : {std::pair{"Factura 77", "Factura 77.pdf"},
                                 {"Factura 77.PDF", "Factura 77.PDF"},
                                 {"pdf", "pdf.pdf"},
                                 {"", ""}}) {
    EXPECT_EQ(page::document_file_name(title), expected) << title;
  }
}

}  // namespace
