#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/core/file_backup.h"
#include "app/core/start_folder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class FileBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = fs::temp_directory_path() /
               ("file_backup_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Folder);
    fs::create_directories(m_Folder);
  }
  void TearDown() override { fs::remove_all(m_Folder); }
  std::string P(const std::string& name) const { return (m_Folder / name).string(); }

  fs::path m_Folder;
};

TEST_F(FileBackupTest, KeepingOlderBackupsTakesTheNextNumber) {
  WriteText(P("a.log"), "new");
  WriteText(P("a.log.BAK"), "old");
  EXPECT_TRUE(RenameToBAKFile(P("a.log"), false));
  EXPECT_FALSE(fs::exists(P("a.log")));
  EXPECT_EQ(ReadText(P("a.log.BAK")), "old");
  EXPECT_EQ(ReadText(P("a.log.BAK1")), "new");

  WriteText(P("a.log"), "newer");
  EXPECT_TRUE(RenameToBAKFile(P("a.log"), false));
  EXPECT_EQ(ReadText(P("a.log.BAK")), "old");
  EXPECT_EQ(ReadText(P("a.log.BAK1")), "new");
  EXPECT_EQ(ReadText(P("a.log.BAK2")), "newer");
}

TEST_F(FileBackupTest, DeletingTheOlderBackupReplacesIt) {
  WriteText(P("x.cp"), "collection");
  WriteText(P("x.cp.BAK"), "stale");
  EXPECT_TRUE(RenameToBAKFile(P("x.cp"), true));
  EXPECT_FALSE(fs::exists(P("x.cp")));
  EXPECT_EQ(ReadText(P("x.cp.BAK")), "collection");
  EXPECT_FALSE(fs::exists(P("x.cp.BAK1")));
}

TEST_F(FileBackupTest, FoldersAndMissingFilesAreLeftAlone) {
  fs::create_directory(P("folder"));
  for (const bool deleteOlder : {false, true}) {
    EXPECT_TRUE(RenameToBAKFile(P("folder"), deleteOlder));
    EXPECT_TRUE(fs::is_directory(P("folder")));
    EXPECT_TRUE(RenameToBAKFile(P("missing"), deleteOlder));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(m_Folder), fs::directory_iterator()), 1);
}

TEST_F(FileBackupTest, AFolderUnderTheBackupNameIsNeverOverwritten) {
  WriteText(P("b.txt"), "data");
  fs::create_directory(P("b.txt.BAK"));
  WriteText(P("b.txt.BAK/inside"), "kept");
  EXPECT_TRUE(RenameToBAKFile(P("b.txt"), false));
  EXPECT_EQ(ReadText(P("b.txt.BAK/inside")), "kept");
  EXPECT_EQ(ReadText(P("b.txt.BAK1")), "data");
}

TEST_F(FileBackupTest, NumberedTmpFiles) {
  const std::string base = "w2test" + std::to_string(::getpid()) + "_";
  const fs::path folder = fs::path(StartFolder()) / "tmp";
  const fs::path first = folder / (base + "1.cp");
  const fs::path second = folder / (base + "2.cp");
  const fs::path cpx = folder / (base + "1.cpx");

  std::string path = base;
  ASSERT_TRUE(CreateNumberedTmpFile(path, std::wstring(L"[Problem]\n\u0141\u00f3d\u017a"), false));
  EXPECT_EQ(fs::path(path), first);
  EXPECT_EQ(ReadText(first), "UTF-8\n\n[Problem]\n\xC5\x81\xC3\xB3\x64\xC5\xBA");

  path = base;
  ASSERT_TRUE(CreateNumberedTmpFile(path, std::nullopt, false));
  EXPECT_EQ(fs::path(path), second);
  EXPECT_EQ(fs::file_size(second), 0u);

  path = base;
  ASSERT_TRUE(CreateNumberedTmpFile(path, std::wstring(L"x"), true));
  EXPECT_EQ(fs::path(path), cpx);

  // A base that would leave the folder is refused and stays as it was.
  for (const std::string& bad : std::vector<std::string>{"../escape_", "a/b_", std::string("z\0_", 3)}) {
    path = bad;
    EXPECT_FALSE(CreateNumberedTmpFile(path, std::nullopt, false)) << bad;
    EXPECT_EQ(path, bad);
  }
  for (const fs::path& file : {first, second, cpx}) fs::remove(file);
}

TEST_F(FileBackupTest, ReadWholeFile) {
  std::vector<uint8_t> data = {9, 9};
  WriteText(P("empty"), "");
  EXPECT_FALSE(ReadWholeFile(P("empty"), data));
  EXPECT_TRUE(data.empty());
  EXPECT_FALSE(ReadWholeFile(P("missing"), data));
  fs::create_directory(P("folder"));
  EXPECT_FALSE(ReadWholeFile(P("folder"), data));

  WriteText(P("bytes"), std::string("\x01\x00\xFF", 3));
  ASSERT_TRUE(ReadWholeFile(P("bytes"), data));
  EXPECT_EQ(data, (std::vector<uint8_t>{1, 0, 255}));
  // A size cap refuses larger files.
  EXPECT_FALSE(ReadWholeFile(P("bytes"), data, 2));
  EXPECT_TRUE(data.empty());
  EXPECT_TRUE(ReadWholeFile(P("bytes"), data, 3));
}

TEST_F(FileBackupTest, CreateEmptyFileIfMissing) {
  EXPECT_TRUE(CreateEmptyFileIfMissing(P("new")));
  EXPECT_EQ(fs::file_size(P("new")), 0u);
  WriteText(P("existing"), "keep");
  EXPECT_FALSE(CreateEmptyFileIfMissing(P("existing")));
  EXPECT_EQ(ReadText(P("existing")), "keep");
  fs::create_directory(P("folder"));
  EXPECT_FALSE(CreateEmptyFileIfMissing(P("folder")));
  EXPECT_FALSE(CreateEmptyFileIfMissing(P("no_such_folder/file")));
  EXPECT_FALSE(CreateEmptyFileIfMissing(""));
}

TEST_F(FileBackupTest, DirectoryAnswersAreRemembered) {
  fs::create_directory(P("later_file"));
  EXPECT_TRUE(IsDirectoryCached(P("later_file")));
  EXPECT_FALSE(IsDirectoryCached(P("later_folder")));
  fs::remove(P("later_file"));
  WriteText(P("later_file"), "x");
  fs::create_directory(P("later_folder"));
  // Entries are never refreshed.
  EXPECT_TRUE(IsDirectoryCached(P("later_file")));
  EXPECT_FALSE(IsDirectoryCached(P("later_folder")));

  // Many threads asking at once agree.
  std::vector<std::thread> threads;
  std::vector<int> answers(8, -1);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] { answers[i] = IsDirectoryCached(m_Folder.string()) ? 1 : 0; });
  for (std::thread& thread : threads) thread.join();
  for (int answer : answers) EXPECT_EQ(answer, 1);
}

TEST_F(FileBackupTest, WidenByteFileToWords) {
  WriteText(P("data"), std::string("\x01\xFF\x00", 3));
  ASSERT_TRUE(WidenByteFileToWords(P("data"), P("data.BAK")));
  EXPECT_EQ(ReadText(P("data")), std::string("\x01\x00\xFF\x00\x00\x00", 6));
  EXPECT_EQ(ReadText(P("data.BAK")), std::string("\x01\xFF\x00", 3));

  // Again: the older backup is kept under a further ".BAK" name.
  ASSERT_TRUE(WidenByteFileToWords(P("data"), P("data.BAK")));
  EXPECT_EQ(ReadText(P("data")).size(), 12u);
  EXPECT_EQ(ReadText(P("data.BAK")).size(), 6u);
  EXPECT_EQ(ReadText(P("data.BAK.BAK")), std::string("\x01\xFF\x00", 3));
}

TEST_F(FileBackupTest, AFailingWriteRestoresTheOriginal) {
  const std::string original(100, '\x07');
  WriteText(P("data"), original);
  // The write stops half-way through.
  const TWriteBytes failing = [](const void* data, size_t size, std::FILE* file) {
    return std::fwrite(data, 1, size / 2, file);
  };
  EXPECT_FALSE(WidenByteFileToWords(P("data"), P("data.BAK"), failing));
  EXPECT_EQ(ReadText(P("data")), original);
  EXPECT_FALSE(fs::exists(P("data.BAK")));

  // The backup cannot be made (its folder is missing): nothing moves.
  EXPECT_FALSE(WidenByteFileToWords(P("data"), P("missing/data.BAK")));
  EXPECT_EQ(ReadText(P("data")), original);

  // No data file: nothing to do, nothing created.
  EXPECT_FALSE(WidenByteFileToWords(P("absent"), P("absent.BAK")));
  EXPECT_FALSE(fs::exists(P("absent")));
  EXPECT_FALSE(fs::exists(P("absent.BAK")));
}

TEST(FileBackup, PhysicalMemoryComesFromThePlatform) {
  EXPECT_GT(GetTotalPhysicalMemory(), 0u);
  EXPECT_EQ(GetTotalPhysicalMemory(), platform::PhysicalMemoryBytes());
}

}  // namespace
