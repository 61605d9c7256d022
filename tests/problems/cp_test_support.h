// Shared helpers of the problem-file tests: fixture paths, loading texts and
// a field-by-field description of a collection for comparisons.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "problems/collection.h"
#include "problems/cp_reader.h"
#include "problems/cp_writer.h"
#include "problems/problem.h"
#include "problems/sort_indications.h"

namespace cp_test {

// The fixtures lie in data/ next to this header.
inline std::string DataPath(const std::string& name) {
  const std::string header = __FILE__;
  return header.substr(0, header.find_last_of('/')) + "/data/" + name;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

inline std::string MoveWord(const TChessMove& m) {
  return std::to_string(m.From) + "-" + std::to_string(m.To) + "/" + std::to_string(m.PromotionKind());
}

inline std::string Moves(const TMoveSequence& moves) {
  std::string out;
  for (const TChessMove& m : moves) out += MoveWord(m) + " ";
  return out;
}

inline std::string Board(const TChessboard* position) {
  std::string out;
  for (FigureCode code : position->m_aBoard) out += std::to_string(code) + ",";
  return out + " plies " + std::to_string(position->m_shPliesLeft) + "/" + std::to_string(position->m_shLinePlies);
}

// The played line from the start position to the current one.
inline std::string Line(const TProblem& problem) {
  std::string out;
  for (const TChessboard* p = problem.m_pCurrentPosition; p && p != problem.StartPosition(); p = p->m_pParent)
    out = MoveWord(p->m_LastMove) + " " + out;
  return out + "| " + Board(problem.m_pCurrentPosition);
}

// Every field the file carries, one per line.
inline std::string Describe(const TProblem& p) {
  std::ostringstream out;
  out << "id " << p.m_nId << " kind " << int(p.m_nKind) << " plies " << p.m_shPlies << "/" << p.m_shSearchPlies
      << "\nflags " << std::hex << p.m_nOptionFlags << std::dec << " threads " << int(p.m_nThreadsOverride) << "^"
      << int(p.m_nLevelsOverride) << " sched " << p.m_shSchedulerLevels << " lichess " << p.m_shLichessLevels
      << " globreg " << p.m_nGlobRegMB << " stoprelax " << p.m_bStopRelaxHeuristicsOnFirstSolution
      << " mainvariantsort " << p.m_bUseMainVariantAsSortIndications << " guicheck " << p.m_shGuiCheckMoves
      << "\ndescription [" << p.m_sDescription << "]\nstart " << Board(p.StartPosition()) << "\nline " << Line(p)
      << "\nanswer " << Moves(p.m_vAnswer) << "\nexpected " << Moves(p.m_vExpectedSortWhiteMoves) << "\n";
  for (const auto& [bit, text] : p.m_mapHeuristicParams) out << "heuristic " << bit << " [" << text << "]\n";
  for (const std::string& word : p.m_setRequires) out << "requires " << word << "\n";
  for (const std::string& word : p.m_setAllSolutionsRequires) out << "allrequires " << word << "\n";
  for (const std::string& tag : p.m_setTags) out << "tag [" << tag << "]\n";
  for (const auto& [name, variant] : p.m_mapVariants) {
    out << "variant [" << name << "]";
    for (const TVariantMove& m : variant.moves) out << " " << MoveWord(m.move) << " " << m.text << "[" << m.comment << "]";
    out << "\n";
  }
  out << "sort " << SortIndicationsToText(p.m_sortIndications) << "\n";
  return out.str();
}

inline std::string Describe(const TProblemCollection& collection) {
  std::string out;
  for (const auto& [id, problem] : collection.Problems()) out += Describe(*problem) + "----\n";
  return out;
}

// The message of a failed load of `text`, or "" when it loads.
inline std::string LoadError(const std::string& text, const std::string& path = "mem.cp") {
  TProblemCollection collection;
  try {
    LoadProblemText(text, path, collection);
  } catch (const ProblemFileError& e) {
    return e.what();
  }
  return std::string();
}

}  // namespace cp_test
