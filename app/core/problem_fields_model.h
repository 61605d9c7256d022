// The logic behind the small fields and editors that open over the main
// window: reading a typed problem number, the problem list's item texts, the
// places of the fields, the tag field's offer and its commit rules, the
// move comment's bracket rule, which variant move a comment of the last
// played move belongs to, and the texts the fields show. Plain C++ without
// Qt; the widgets are in app/gui/inplace_editors.h and app/gui/problem_fields.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/problem_helpers.h"
#include "app/core/window_geometry.h"
#include "problems/variants.h"

struct TChessboard;
struct TProblem;
class TProblemCollection;

// ---- problem number and problem list ----

// The number a text begins with: blanks, an optional sign, then the leading
// decimal digits (clamped to the 32-bit range); 0 when no digit follows.
int32_t LeadingNumber(const std::string& text);
// The typed text of the number field as it is read: its first 31 characters.
std::string TypedNumberText(const std::string& text);
// A list item's text as it is read: a text of 1024 characters or more is cut
// to its first 1023.
std::string ListItemText(const std::string& text);

// The place of the problem selector below the problem-number box, for the
// highest problem id of the collection (its digits set the number box's
// least width). The rectangle's bottom is its top plus its height.
TShellRect ProblemSelectorRect(const TShellRect& numberBox, bool list, int32_t highestId);

// ---- places of the editors ----

// The description line narrowed by 10 pixels on each side while wider than
// 490 pixels, and grown by 1 pixel up and down while lower than 20.
TShellRect DescriptionEditorRect(TShellRect line);
// The move comment's editor: at (50, 470), 570 x 23 pixels.
TShellRect CommentEditorRect();
// A field one line high (20 pixels) from x `left` and y `top` + 5 to `right`.
TShellRect FieldRect(int32_t left, int32_t top, int32_t right);

// ---- tags ----

// The tags of `known` the field offers: those the problem carries when
// removing, else those it does not carry; in the set's order.
std::vector<std::string> TagFieldItems(const std::set<std::string>& known, const std::set<std::string>& problemTags,
                                       bool removing);

enum class TTagCommit {
  RefuseUnknown,  // removing a tag that is not known: tell the user, keep the field
  AddAtOnce,      // adding a known tag: no question
  AskRemove,      // removing a known tag: ask first
  AskCreate,      // adding a tag not known yet: ask first
};
TTagCommit DecideTagCommit(const std::string& tag, const std::set<std::string>& known, bool removing);

// Whether some problem of the collection carries the tag (under the
// collection's lock).
bool IsTagCarried(const TProblemCollection& collection, const std::string& tag);

// Adds the tag to the problem and to the known tags (and the program-wide
// used tags).
void AddTagToProblem(TProblem& problem, const std::string& tag, std::set<std::string>& known);
// Removes the tag from the problem; when no problem of the collection still
// carries it, also from the known tags (and the program-wide used tags).
void RemoveTagFromProblem(TProblem& problem, const std::string& tag, const TProblemCollection& collection,
                          std::set<std::string>& known);

// ---- move comments ----

// Removes every "]" from the comment (a comment may not hold one); true when
// one was removed.
bool DropCommentBrackets(std::string& comment);

// One move of a named variant of a problem.
struct TVariantMoveRef {
  std::string variant;
  size_t index = 0;
  bool operator==(const TVariantMoveRef&) const = default;
};
// The move the reference names; null when the variant or the move is gone.
TVariantMove* FindVariantMove(TVariantMap& variants, const TVariantMoveRef& ref);

// Which variant move a comment of the last played move goes to. `shown` is
// the displayed position of the problem's played line and `redo` the moves
// taken back from it (the next to redo last). Nothing when no move was
// played or the last played move lies outside every variant (`outside` is
// then set).
std::optional<TVariantMoveRef> LastMoveCommentTarget(const TProblem& problem, const TChessboard* shown,
                                                     const TRedoList& redo, bool* outside);

// ---- the variant-name field ----

// Its modes: save as, show, animate, remove, rename.
enum class TVariantFieldMode : uint8_t { SaveAs = 0, Show = 1, Animate = 2, Remove = 3, Rename = 4 };
// Its items: for save as the main-variant name of the language first, then
// every variant name in key order (for save as without that name again).
std::vector<std::string> VariantNameFieldItems(const TVariantMap& variants, TVariantFieldMode mode, int languageId);

// ---- texts in the interface language (LanguageId) ----
std::string InformationCaptionText();
std::string QuestionCaptionTextOfFields();
std::string CommentsOutsideVariantsText();    // "You can add comments only to moves that belong to a variant"
std::string CommentBracketText();             // Polish in every language
std::string NoTagsAssignedText();             // "No tags are assigned to this problem"
std::string SelectTagToRemoveText();          // "Select tag/label to remove"
std::string SelectOrEnterTagText();           // "Select or enter tag/label"
std::string SelectTagToDeleteText();          // "Select the tag to delete from the list"
std::string ConfirmTagRemovalText(const std::string& tag);
std::string ConfirmNewTagText(const std::string& tag);
std::string SelectOrEnterNameText();          // "Select/enter name"
