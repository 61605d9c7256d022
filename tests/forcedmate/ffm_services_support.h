// A line of positions on one search context with a problem and its temporary
// register, for the tests of the forced-mate node's services.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "problems/problem.h"
#include "storage/registers/temporary_register.h"
#include "tests/search/short_search_support.h"

namespace ffm_services_test {

struct TLine {
  std::unique_ptr<TProblem> problem = std::make_unique<TProblem>(1u);
  ContextBoard root;
  TChessboard* node = nullptr;  // the last position of the line

  // `fen` with `rootPlies` plies at the root, then the moves in "e2e4" form.
  TLine(const std::string& fen, uint16_t rootPlies, const std::vector<std::string>& moves = {}) {
    root = ContextBoardFromFen(fen.c_str(), rootPlies);
    root->m_pProblem = problem.get();
    root->Heur = 0;
    root->HeurParams = 0;
    root->m_cPass = 1;
    problem->m_pRegister->m_nMaxItems.store(100000);
    node = root.get();
    oracle::Position reference = oracle::FromFen(fen);
    for (const std::string& text : moves) {
      const oracle::Move move = Find(reference, text);
      node = short_search_support::PlayOnEngine(node, move);
      reference = oracle::Play(reference, move);
    }
  }

  TAggregatedTemporaryChessboardRegister* Register() { return problem->m_pRegister; }
  TSearchState::Plain& Context() { return node->m_pSearchContext->m_State.p; }

  // MovesMate of the node's register entry, 0 when there is none.
  uint16_t StoredMateDepth() {
    TChessboardRegisterEntry entry{};
    return Register()->FindEntryCopy(node, &entry) ? entry.MovesMate : 0;
  }

 private:
  static oracle::Move Find(const oracle::Position& position, const std::string& text) {
    for (const oracle::Move& m : oracle::LegalMoves(position))
      if (oracle::MoveText(m) == text) return m;
    ADD_FAILURE() << "illegal move " << text;
    return {};
  }
};

}  // namespace ffm_services_test
