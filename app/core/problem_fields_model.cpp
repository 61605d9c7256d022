#include "app/core/problem_fields_model.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "app/core/navigation.h"
#include "app/core/ui_language.h"
#include "engine/position/chessboard.h"
#include "engine/position/language.h"
#include "problems/collection.h"
#include "problems/problem.h"
#include "problems/used_tags.h"

namespace {

const char* Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// ---- problem number and problem list ----

int32_t LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;  // keeps growing digits bounded
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string TypedNumberText(const std::string& text) { return FirstCharacters(text, 31); }

std::string ListItemText(const std::string& text) { return FirstCharacters(text, 1023); }

TShellRect ProblemSelectorRect(const TShellRect& numberBox, bool list, int32_t highestId) {
  const int32_t boxHeight = numberBox.bottom - numberBox.top;
  if (list) {
    const int32_t top = numberBox.top + 27;
    return TShellRect::InitRect(400, top, 634, top + boxHeight + 273);
  }
  const int digits = static_cast<int>(std::to_string(highestId).size());
  const int32_t least = (5 * digits + 10) * 2;
  const int32_t right = numberBox.right - numberBox.left < least ? numberBox.left + least : numberBox.right;
  const int32_t top = numberBox.top + 2;
  return TShellRect::InitRect(numberBox.left, top, right, top + boxHeight + 148);
}

// ---- places of the editors ----

TShellRect DescriptionEditorRect(TShellRect line) {
  while (line.right - line.left > 490) {
    line.left += 10;
    line.right -= 10;
  }
  while (line.bottom - line.top < 20) {
    line.top -= 1;
    line.bottom += 1;
  }
  return line;
}

TShellRect CommentEditorRect() { return TShellRect::InitRect(50, 470, 620, 493); }

TShellRect FieldRect(int32_t left, int32_t top, int32_t right) {
  return TShellRect::InitRect(left, top + 5, right, top + 25);
}

// ---- tags ----

std::vector<std::string> TagFieldItems(const std::set<std::string>& known, const std::set<std::string>& problemTags,
                                       bool removing) {
  std::vector<std::string> items;
  for (const std::string& tag : known)
    if ((problemTags.count(tag) != 0) == removing) items.push_back(tag);
  return items;
}

TTagCommit DecideTagCommit(const std::string& tag, const std::set<std::string>& known, bool removing) {
  const bool isKnown = known.count(tag) != 0;
  if (removing) return isKnown ? TTagCommit::AskRemove : TTagCommit::RefuseUnknown;
  return isKnown ? TTagCommit::AddAtOnce : TTagCommit::AskCreate;
}

bool IsTagCarried(const TProblemCollection& collection, const std::string& tag) {
  platform::CriticalSectionGuard guard(CollectionLock());
  for (const auto& [id, problem] : collection.Problems())
    if (problem != nullptr && problem->m_setTags.count(tag) != 0) return true;
  return false;
}

void AddTagToProblem(TProblem& problem, const std::string& tag, std::set<std::string>& known) {
  problem.m_setTags.insert(tag);
  known.insert(tag);
  UsedTags().Add(tag);
}

void RemoveTagFromProblem(TProblem& problem, const std::string& tag, const TProblemCollection& collection,
                          std::set<std::string>& known) {
  problem.m_setTags.erase(tag);
  if (IsTagCarried(collection, tag)) return;
  known.erase(tag);
  UsedTags().Remove(tag);
}

// ---- move comments ----

bool DropCommentBrackets(std::string& comment) {
  const size_t before = comment.size();
  comment.erase(std::remove(comment.begin(), comment.end(), ']'), comment.end());
  return comment.size() != before;
}

TVariantMove* FindVariantMove(TVariantMap& variants, const TVariantMoveRef& ref) {
  auto it = variants.find(ref.variant);
  if (it == variants.end() || ref.index >= it->second.moves.size()) return nullptr;
  return &it->second.moves[ref.index];
}

std::optional<TVariantMoveRef> LastMoveCommentTarget(const TProblem& problem, const TChessboard* shown,
                                                     const TRedoList& redo, bool* outside) {
  if (outside != nullptr) *outside = false;
  if (shown == nullptr || shown->m_pParent == nullptr) return std::nullopt;  // no move played
  size_t played = 0;
  for (const TChessboard* p = shown; p != nullptr && p->m_pParent != nullptr; p = p->m_pParent) ++played;
  const size_t last = played - 1;
  std::vector<TChessMove> further;
  further.reserve(redo.size());
  for (const TRedoEntry& entry : redo) further.push_back(entry.move);
  const uint16_t main = problem.MatchMainVariant(shown, &further);
  if (last < main) return TVariantMoveRef{CurrentMainVariantName(), last};
  const TVariant* best = nullptr;
  const uint16_t longest = problem.FindBestMatchingVariant(shown, &further, &best);
  if (best != nullptr && last < longest) return TVariantMoveRef{best->name, last};
  if (outside != nullptr) *outside = true;
  return std::nullopt;
}

// ---- the variant-name field ----

std::vector<std::string> VariantNameFieldItems(const TVariantMap& variants, TVariantFieldMode mode, int languageId) {
  std::vector<std::string> items;
  const std::string& mainName = MainVariantName(EffectiveLanguage(languageId));
  const bool saveAs = mode == TVariantFieldMode::SaveAs;
  if (saveAs) items.push_back(mainName);
  for (const auto& [name, variant] : variants)
    if (!saveAs || name != mainName) items.push_back(name);
  return items;
}

// ---- texts ----

std::string InformationCaptionText() { return Pick("Informacja", "Information", "Інформація"); }

std::string QuestionCaptionTextOfFields() { return Pick("Pytanie", "Question", "Питання"); }

std::string CommentsOutsideVariantsText() {
  return Pick("Komentarze można dodawać tylko do ruchów należących do wariantu",
              "You can add comments only to moves that belong to a variant",
              "Коментарі можна додавати лише до ходів, що належать до варіанта");
}

std::string CommentBracketText() { return "Komentarze nie mogą zawierać znaku ']'"; }

std::string NoTagsAssignedText() {
  return Pick("Do tego problemu nie przypisano żadnych tagów", "No tags are assigned to this problem",
              "Цій задачі не призначено жодного тегу");
}

std::string SelectTagToRemoveText() {
  return Pick("Wybierz tag/etykietę do usunięcia", "Select tag/label to remove", "Виберіть тег/мітку для видалення");
}

std::string SelectOrEnterTagText() {
  return Pick("Wybierz lub wpisz tag/etykietę", "Select or enter tag/label", "Виберіть або введіть тег/мітку");
}

std::string SelectTagToDeleteText() {
  return Pick("Wybierz z listy tag do usunięcia", "Select the tag to delete from the list",
              "Виберіть зі списку тег для видалення");
}

std::string ConfirmTagRemovalText(const std::string& tag) {
  return std::string(Pick("Czy na pewno chcesz usunąć z tego problemu następujący tag?\n",
                          "Are you sure you want to delete the following tag from this problem?\n",
                          "Ви впевнені, що хочете видалити з цієї задачі такий тег?\n")) +
         tag;
}

std::string ConfirmNewTagText(const std::string& tag) {
  return std::string(Pick("Czy na pewno chcesz utworzyć nowy tag:\n", "Are you sure you want to create a new tag:\n",
                          "Ви впевнені, що хочете створити новий тег:\n")) +
         tag;
}

std::string SelectOrEnterNameText() {
  return Pick("Wybierz/wpisz nazwę", "Select/enter name", "Виберіть/введіть назву");
}
