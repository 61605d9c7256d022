#include "problems/awards.h"

#include <gtest/gtest.h>

#include "problems/problem.h"

namespace {

TDescriptionInfo Parse(const std::wstring& text) { return ParseDescriptionText(nullptr, text); }

TEST(PastedDescription, ReadsIdsFromFirstAndSourceLines) {
  TDescriptionInfo info = Parse(L"Some Magazine P1234567\nPDB: P1234567\nAlbrecht: 123\nMeson: x7");
  EXPECT_TRUE(info.m_bAnythingFound);
  EXPECT_EQ(info.m_sDatabaseIds, L"P1234567, P1234567, A123, Mx7");

  EXPECT_EQ(Parse(L"Smith 123456").m_sDatabaseIds, L"Y123456");
  EXPECT_EQ(Parse(L"Magazine 1995").m_sDatabaseIds, L"Y1995");
  EXPECT_EQ(Parse(L"Magazine 1995").m_nYear, 0);
  EXPECT_EQ(Parse(L"k7/8/8/8/8/8/8/7K w - - 0 1").m_sDatabaseIds, L"Y1");
  EXPECT_EQ(Parse(L"Meson:12ab (k7/8/8/8/8/8/8/7K w - - 0 1)").m_sDatabaseIds, L"M12ab");
  EXPECT_EQ(Parse(L"Meson:12ab (k7/8/8/8/8/8/8/8 w - - 0 1)").m_sDatabaseIds, L"");  // no kings: no FEN

  // Source lines only extend an id list; an empty id adds nothing.
  EXPECT_EQ(Parse(L"Title\nPDB: P1234567").m_sDatabaseIds, L"");
  EXPECT_EQ(Parse(L"x P1\nAlbrecht: ").m_sDatabaseIds, L"P1");
}

TEST(PastedDescription, AwardYearMovesAndAuthorsTable) {
  const struct {
    std::wstring text;  // after a first line that gives nothing
    int year;
    int16_t prize;
    int moves;
    std::wstring authors;
  } cases[] = {
      {L"> 2nd Prize", 0, 0, 0, L""},  // the blank stays in front after stripping
      {L"2nd Prize, Some Tourney 1999", 1999, 2, 0, L""},
      {L"2nd Prize 1. Preis", 0, 1, 0, L""},
      {L"Turnier 3. Platz", 0, 3, 0, L""},
      {L"3rd-5th Prize", 0, 3, 0, L""},
      {L"1st prize", 0, 0, 0, L""},  // the case is as written
      {L"Magazine 1995", 1995, 0, 0, L""},
      {L"Source 12. 1995 2001", 2001, 0, 0, L""},
      {L"Source (1995) 2001", 1995, 0, 0, L""},
      {L"Source 1995 2001", 1995, 0, 0, L""},
      {L"1995", 1995, 0, 0, L""},
      {L"3000", 0, 0, 0, L""},
      {L"Issue 12345", 0, 0, 0, L""},
      {L"Issue |999 1890", 1890, 0, 0, L""},
      {L"\t>1995\r", 1995, 0, 0, L""},
      {L"#3", 0, 0, 3, L""},
      {L"#0", 0, 0, 0, L""},
      {L"#x", 0, 0, 0, L""},
      {L"#-3", 0, 0, 0, L""},
      {L"#99999999999", 0, 0, 0, L""},
      {L"#127", 0, 0, 127, L""},
      {L"#128", 0, 0, 0, L""},
      {L"Smith, John", 0, 0, 0, L"John Smith"},
      {L"Smith, 2", 0, 0, 0, L""},
      {L"Smith, John, Jr", 0, 0, 0, L""},
      {L"Smith, John\nDoe, Jane", 0, 0, 0, L"John Smith, Jane Doe"},
      {L"John Smith", 0, 0, 0, L""},  // without the P flag no plain author lines
  };
  for (const auto& c : cases) {
    const TDescriptionInfo info = Parse(L"Title\n" + c.text);
    EXPECT_EQ(info.m_nYear, c.year) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(info.m_shPrizePlace, c.prize) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(info.m_nMoves, c.moves) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(info.m_sAuthors, c.authors) << std::string(c.text.begin(), c.text.end());
  }
  EXPECT_FALSE(Parse(L"Title\nnothing at all").m_bAnythingFound);
  EXPECT_FALSE(Parse(L"").m_bAnythingFound);
}

TEST(PastedDescription, PdbFlagTakesAuthorLinesAndFirstYearOnly) {
  const TDescriptionInfo info =
      Parse(L"Problem P0001234\r\nJohn Smith\r\nSome Magazine\r\nThe Problemist 1990\r\nMagazine 2001\r\n#2\r\n"
            L"k7/8/8/8/8/8/8/7K w - - 0 1\r\n");
  EXPECT_EQ(info.m_sDatabaseIds, L"P0001234");
  EXPECT_EQ(info.m_sAuthors, L"John Smith, Some Magazine");
  EXPECT_EQ(info.m_nYear, 1990);
  EXPECT_EQ(info.m_nMoves, 2);
  EXPECT_EQ(info.m_sFEN, "k7/8/8/8/8/8/8/7K w - - 0 1");
}

TEST(PastedDescription, FenPlacementLines) {
  const struct {
    std::wstring line;
    bool placement;
  } cases[] = {
      {L"k7/8/8/8/8/8/8/7K w - - 0 1", true},
      {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", true},
      {L"k7/8/8/8/8/8/8/6K", false},      // 63 squares
      {L"k7/8/8/8/8/8/8/8K", false},      // 65 squares
      {L"k7/8/8/8/8/8/8/7k", false},      // no White king
      {L"k7/8/8/8/8/8/8/8/7K", false},    // eight slashes
      {L"k7/8/8/8/8/8/8/99999999K", false},
      {L"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsFENPlacementLine(c.line), c.placement);
}

TEST(PastedDescription, LongTextsStayBounded) {
  std::wstring text = L"Title\n" + std::wstring(200000, L' ') + L"1995";
  const TDescriptionInfo info = Parse(text);
  EXPECT_EQ(info.m_nYear, 0);  // beyond the read part
  EXPECT_EQ(FindYearInText(std::wstring(5000, L'1'), 0), -1);
  EXPECT_EQ(FindYearInText(L"a 1995", 10), -1);
  EXPECT_EQ(FindYearInText(L"a 1995", 0), 1);
}

TEST(PastedDescription, AppliesFactsToProblemAndPosition) {
  TProblem problem(1);
  TChessboard* position = problem.StartPosition();
  TDescriptionInfo info;
  info.m_bAnythingFound = true;
  info.m_sAuthors = L"John Smith";
  info.m_nYear = 1999;
  info.m_sDatabaseIds = L"P1234567";
  info.m_shPrizePlace = 1;
  info.m_nMoves = 3;
  info.m_sFEN = "k7/8/8/8/8/8/8/7K w - - 0 1";
  ASSERT_TRUE(ApplyDescriptionInfo(position, info));
  EXPECT_EQ(problem.m_sDescription, "John Smith, 1999, P1234567");
  EXPECT_EQ(problem.m_setTags.count("1st prize"), 1u);
  EXPECT_EQ(problem.m_shPlies, 5);
  EXPECT_EQ(problem.m_shSearchPlies, 5);
  EXPECT_EQ(position->m_shPliesLeft, 5);
  EXPECT_EQ(position->m_shLinePlies, 5);
  EXPECT_EQ(position->m_aBoard[56], BLACK_KING);
  EXPECT_EQ(position->m_aBoard[7], WHITE_KING);

  TDescriptionInfo yearOnly;
  yearOnly.m_nYear = 2001;
  yearOnly.m_sDatabaseIds = L"Y5";
  ASSERT_TRUE(ApplyDescriptionInfo(position, yearOnly));
  EXPECT_EQ(problem.m_sDescription, "2001, Y5");
  EXPECT_EQ(problem.m_shPlies, 5);

  // A placement the validation refuses (pawn on the first rank) leaves the board as it was.
  TDescriptionInfo badBoard;
  badBoard.m_sFEN = "k7/8/8/8/8/8/8/6KP";
  ASSERT_TRUE(ApplyDescriptionInfo(position, badBoard));
  EXPECT_EQ(position->m_aBoard[7], WHITE_KING);

  TChessboard orphan(false);
  orphan.m_pProblem = nullptr;
  EXPECT_FALSE(ApplyDescriptionInfo(&orphan, info));
}

}  // namespace
