// The tree of moves a verifying search examined, and its indented text dump
// appended to a log file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/position/chess_types.h"

constexpr Square kRegisterLeafSquare = 9;  // b2-b2 marks an answer from a register
constexpr int kMoveTreeSeparatorLength = 58;

struct TMoveTreeNode {
  TChessMove m_Move;  // a root has a1-a1
  std::vector<std::unique_ptr<TMoveTreeNode>> m_vChildren;

  TMoveTreeNode() = default;
  explicit TMoveTreeNode(const TChessMove& move) : m_Move(move) {}
  TMoveTreeNode(const TMoveTreeNode&) = delete;
  TMoveTreeNode& operator=(const TMoveTreeNode&) = delete;
  ~TMoveTreeNode();

  bool IsRoot() const { return m_Move.From == 0 && m_Move.To == 0; }
  bool IsRegisterLeaf() const { return m_Move.From == kRegisterLeafSquare && m_Move.To == kRegisterLeafSquare; }

  // Makes the node a fresh root: null move, no children.
  void Reset();
  // Appends a child for the move and returns it.
  TMoveTreeNode* AddChild(const TChessMove& move);
  // Appends the marker of an answer taken from a register.
  void AddRegisterLeaf();
  void DeleteChildren();

  // With at least one child: appends a dashed line and the dump to the file.
  // False when nothing was written.
  bool AppendToFile(const std::string& path) const;
  void Dump(std::FILE* file, uint16_t depth) const;
  // The dump as text (what Dump writes).
  std::string DumpText(uint16_t depth) const;
};
