// Random mutations of the fixture collection: the reader either loads the
// text or reports a ProblemFileError, never anything else; whatever it loads
// the writer writes back so that it reads again to the same collection.
#include <gtest/gtest.h>

#include <random>

#include "cp_test_support.h"

namespace {

constexpr int kMutations = 3000;
constexpr char kAlphabet[] = "{}:,-#/*!@\n\r\t 0123456789abcdefghKQRBNPSWGHsx()^_~;.+\xA0\xB9\xC5\x82\xEF";

std::string Mutate(std::string text, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits && !text.empty(); ++e) {
    const size_t at = random() % text.size();
    switch (random() % 5) {
      case 0:
        text[at] = kAlphabet[random() % (sizeof(kAlphabet) - 1)];
        break;
      case 1:
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), kAlphabet[random() % (sizeof(kAlphabet) - 1)]);
        break;
      case 2:
        text.erase(at, 1 + random() % 8);
        break;
      case 3:
        text[at] = static_cast<char>(random() & 0xFF);
        break;
      default: {
        const size_t length = 1 + random() % 40;
        text.insert(at, text.substr(random() % text.size(), length));
      }
    }
  }
  return text;
}

TEST(CpReaderFuzz, MutatedFixtureNeverCrashesAndRoundTrips) {
  const std::string fixture = cp_test::ReadBytes(cp_test::DataPath("collection.cp"));
  ASSERT_FALSE(fixture.empty());
  std::mt19937 random(20240517u);
  int loaded = 0;
  for (int i = 0; i < kMutations; ++i) {
    const std::string text = Mutate(fixture, random);
    TProblemCollection collection;
    try {
      LoadProblemText(text, "fuzz.cp", collection);
    } catch (const ProblemFileError& e) {
      ASSERT_NE(std::string(e.what()).find("\nwhen loading file fuzz.cp"), std::string::npos) << e.what();
      continue;
    } catch (...) {
      FAIL() << "unexpected exception for mutation " << i << ":\n" << text;
    }
    ++loaded;
    const std::string written = CollectionToFileText(collection, true);
    TProblemCollection again;
    try {
      LoadProblemText(written, "again.cp", again);
    } catch (const ProblemFileError& e) {
      FAIL() << "written text does not load (mutation " << i << "): " << e.what() << "\n" << written;
    }
    ASSERT_EQ(cp_test::Describe(again), cp_test::Describe(collection)) << "mutation " << i << "\n" << text;
  }
  EXPECT_GT(loaded, kMutations / 20);
  RecordProperty("loaded", loaded);
}

}  // namespace
