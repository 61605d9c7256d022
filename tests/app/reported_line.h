// A line of three plies (Qb1-b2, Ka8-a7, Qb2-c3 from k7/8/1K6/8/8/8/8/1Q6)
// of a problem with the given id, as a searching thread reports it to the
// window's progress panel.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/position/chessboard.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"

struct TReportedLine {
  TProblem problem{1u};
  ContextBoard root;
  std::deque<TChessboard> plies;

  explicit TReportedLine(int32_t id) : root(ContextBoardFromFen("k7/8/1K6/8/8/8/8/1Q6 w - -", 5)) {
    problem.m_nId = id;
    problem.m_nMultithreadingLevels = 1;
    problem.m_nThreadsPerLevel = 1;
    root->m_pProblem = &problem;
    root->m_cPass = 2;
    Play(1, 9);
    Play(56, 48);
    Play(9, 17);
  }
  void Play(Square from, Square to) {
    TChessboard* parent = plies.empty() ? root.get() : &plies.back();
    TChessboard next = *parent;
    next.m_pParent = parent;
    next.m_LastMove = {from, to, 0, 0};
    next.m_aBoard[to] = parent->m_aBoard[from];
    next.m_aBoard[from] = 0;
    next.m_shPliesLeft = static_cast<uint16_t>(parent->m_shPliesLeft - 1);
    plies.push_back(next);
  }
  TChessboard* Reporter() { return &plies.back(); }
};
