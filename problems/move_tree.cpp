#include "problems/move_tree.h"

#include <utility>

namespace {

void AppendSquare(std::string& out, Square square) {
  if (square > 63) {
    out += "??";
    return;
  }
  out.push_back(static_cast<char>('a' + FileOf(square)));
  out.push_back(static_cast<char>('1' + RankOf(square)));
}

void AppendNodeLine(std::string& out, const TMoveTreeNode& node, uint16_t depth) {
  out.append(depth, '\t');
  if (node.IsRegisterLeaf()) {
    out += "From temporary register\n";
    return;
  }
  AppendSquare(out, node.m_Move.From);
  out.push_back('-');
  AppendSquare(out, node.m_Move.To);
  out.push_back('\n');
}

uint16_t NextDepth(uint16_t depth) { return depth == UINT16_MAX ? depth : static_cast<uint16_t>(depth + 1); }

}  // namespace

TMoveTreeNode::~TMoveTreeNode() { DeleteChildren(); }

void TMoveTreeNode::Reset() {
  m_Move = TChessMove{};
  DeleteChildren();
}

TMoveTreeNode* TMoveTreeNode::AddChild(const TChessMove& move) {
  m_vChildren.push_back(std::make_unique<TMoveTreeNode>(move));
  return m_vChildren.back().get();
}

void TMoveTreeNode::AddRegisterLeaf() {
  AddChild(TChessMove{kRegisterLeafSquare, kRegisterLeafSquare, 0, 0});
}

// Frees the subtree level by level, so a long line of moves cannot exhaust the stack.
void TMoveTreeNode::DeleteChildren() {
  std::vector<std::unique_ptr<TMoveTreeNode>> pending;
  pending.swap(m_vChildren);
  while (!pending.empty()) {
    std::unique_ptr<TMoveTreeNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->m_vChildren) pending.push_back(std::move(child));
    node->m_vChildren.clear();
  }
}

std::string TMoveTreeNode::DumpText(uint16_t depth) const {
  std::string out;
  std::vector<std::pair<const TMoveTreeNode*, uint16_t>> stack{{this, depth}};
  while (!stack.empty()) {
    const auto [node, level] = stack.back();
    stack.pop_back();
    uint16_t childLevel = level;
    if (!node->IsRoot()) {
      AppendNodeLine(out, *node, level);
      if (node->IsRegisterLeaf()) continue;
      childLevel = NextDepth(level);
    }
    for (auto it = node->m_vChildren.rbegin(); it != node->m_vChildren.rend(); ++it)
      stack.emplace_back(it->get(), childLevel);
  }
  return out;
}

void TMoveTreeNode::Dump(std::FILE* file, uint16_t depth) const {
  const std::string text = DumpText(depth);
  std::fwrite(text.data(), 1, text.size(), file);
}

bool TMoveTreeNode::AppendToFile(const std::string& path) const {
  if (m_vChildren.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) return false;
  const std::string text = std::string(kMoveTreeSeparatorLength, '-') + "\n" + DumpText(0);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}
