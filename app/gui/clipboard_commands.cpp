#include "app/gui/clipboard_commands.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <cstring>
#include <exception>
#include <utility>

#include "app/core/clipboard_texts.h"
#include "app/core/command_ids.h"
#include "app/core/file_backup.h"
#include "app/core/move_takeback.h"
#include "app/core/navigation.h"
#include "app/core/position_setting.h"
#include "app/core/problem_helpers.h"
#include "app/core/start_folder.h"
#include "app/core/text_conversions.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "app/gui/diagram_image.h"
#include "engine/position/language.h"
#include "engine/position/notation.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "storage/registers/undo_snapshots.h"

namespace {

std::function<std::optional<TSelectedLine>()> g_selectedLine;
std::function<bool(const QUrl&)> g_urlOpener;

const char* Text(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

void Inform(const std::string& text) { ShowUserMessage(TPromptKind::Information, ClipboardInformationCaption(), text); }

void ReportFailure() {
  const std::string reason = CaughtErrorText();
  ShowUserMessage(TPromptKind::Error, Text("Błąd", "An error has occurred", "Сталася помилка"),
                  std::string(Text("Operacja nie powiodła się:\n", "Operation failed:\n", "Операція не вдалася:\n")) +
                      reason);
}

// Runs a command body; an error never leaves it.
template <typename F>
auto Guarded(F&& body, decltype(body()) onError) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    try {
      ReportFailure();
    } catch (...) {
    }
    return onError;
  }
}

std::optional<TSelectedLine> SelectedLine() {
  if (!g_selectedLine) return std::nullopt;
  std::optional<TSelectedLine> line = g_selectedLine();
  if (line.has_value() && line->index < 0) return std::nullopt;
  return line;
}

bool AskOkCancel(const std::string& text) {
  return AskUser(TPromptKind::Question, ClipboardQuestionCaption(), text, TPromptAnswer::Ok) != TPromptAnswer::Cancel;
}

void SetClipboardText(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) {
    Inform(OperationFailedText());
    return;
  }
  clipboard->clear();
  clipboard->setText(text);
  if (clipboard->text() != text) Inform(OperationFailedText());
}

bool OpenUrl(const QUrl& url) {
  if (g_urlOpener) return g_urlOpener(url);
  return QDesktopServices::openUrl(url);
}

bool OpenLocalFile(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  if (!info.exists() || !info.isFile()) return false;
  return OpenUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

// The board of the shown position of the current problem, or null.
TChessboard* ShownBoard() { return CurrentProblem() != nullptr ? ViewState().shownBoard : nullptr; }

void VoidGuarded(const std::function<void()>& body) noexcept {
  Guarded([&] { body(); return true; }, false);
}

}  // namespace

void SetSelectedLineSource(std::function<std::optional<TSelectedLine>()> source) { g_selectedLine = std::move(source); }
void SetUrlOpenerForTests(std::function<bool(const QUrl&)> opener) { g_urlOpener = std::move(opener); }

void CopyTextToClipboard(const std::string& text) {
  VoidGuarded([&] { SetClipboardText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))); });
}

void CopyWideTextToClipboard(const std::wstring& text) {
  VoidGuarded([&] { SetClipboardText(QString::fromStdWString(text)); });
}

void CopyFenToClipboard(bool placementOnly) {
  VoidGuarded([&] {
    if (const auto line = SelectedLine()) {
      if (!placementOnly) {
        Inform(FenUnavailableText());
        return;
      }
      CopyTextToClipboard(FormatLineFen(line->board));
      return;
    }
    const TChessboard* board = ShownBoard();
    if (board == nullptr) return;
    CopyTextToClipboard(GetFENString(board, placementOnly));
  });
}

void CopyPositionCommand(bool withVariants, bool withTags) {
  if (SelectedLine().has_value())
    CopyPositionToClipboard(nullptr, withVariants, withTags);
  else
    CopyPositionToClipboard(ShownBoard(), withVariants, withTags);
}

void CopyPositionToClipboard(const TChessboard* position, bool withVariants, bool withTags) {
  VoidGuarded([&] {
    const auto problem = CurrentProblem();
    if (problem == nullptr) return;
    if (position == nullptr) {
      const auto line = SelectedLine();
      if (!line.has_value()) return;
      const std::string text = FormatLineCopyText(line->board, line->index,
                                                  problem->StartPosition()->m_shLinePlies, problem->m_sDescription);
      if (!text.empty()) CopyTextToClipboard(text);
      return;
    }
    if (position != problem->StartPosition() &&
        !AskOkCancel(Text("Bieżąca pozycja nie jest pozycją początkową problemu.\nCzy chcesz kontynuować?",
                          "Current position is not a starting position of the problem.\nDo you want to continue?",
                          "Поточна позиція не є початковою позицією задачі.\nБажаєте продовжити?")))
      return;
    if (ReadsDifferentlyAlone(position) &&
        !AskOkCancel(Text("Bieżąca pozycja traktowana niezależnie może być interpretowana inaczej niż pozycja "
                          "oryginalna/początkowa (kwestie roszady i/lub bicia w przelocie)\nCzy chcesz kontynuować?",
                          "Current position treated independently can be interpreted in another way than the "
                          "original/starting position (castling and/or en-passant issues)\nDo you want to continue?",
                          "Поточна позиція, розглянута окремо, може тлумачитися інакше, ніж оригінальна/початкова "
                          "позиція (питання рокіровки та/або взяття на проході)\nБажаєте продовжити?")))
      return;
    CopyTextToClipboard(FormatPositionCopyText(position, withVariants, withTags));
  });
}

void CopyLineFenToClipboard() {
  VoidGuarded([&] {
    if (const auto line = SelectedLine()) CopyTextToClipboard(FormatLineFen(line->board));
  });
}

bool CopyPlayedMovesToClipboard(bool shortNotation) {
  return Guarded(
      [&] {
        if (IsCurrentProblemSolving()) return false;
        const TChessboard* board = ShownBoard();
        if (board == nullptr) return false;
        CopyTextToClipboard(FormatPlayedMovesText(board, shortNotation));
        return true;
      },
      false);
}

void CopyVariantsToClipboard(bool shortNotation) {
  VoidGuarded([&] {
    const auto problem = CurrentProblem();
    if (problem == nullptr) return;
    bool withComments = true;
    if (HasVariantComments(*problem)) {
      const TPromptAnswer answer =
          AskUser(TPromptKind::Question, ClipboardQuestionCaption(),
                  Text("Czy dołączyć komentarze?", "Do you want to include comments?", "Включити коментарі?"),
                  TPromptAnswer::Yes);
      if (answer == TPromptAnswer::Cancel) return;
      withComments = answer != TPromptAnswer::No;
    }
    const TChessboard* start = nullptr;
    if (!IsSolveRunning(problem->m_nId, false)) {
      // The moves go back to the redo list until the start position shows.
      TChessboard* shown = ViewState().shownBoard;
      if (shown != nullptr && shown->m_pProblem == problem.get() && shown != problem->StartPosition())
        TakeBackAllMoves(false, false);
      start = problem->StartPosition();
    }
    CopyTextToClipboard(FormatVariantsText(*problem, shortNotation, withComments, start));
  });
}

bool PasteBitmapPosition(const QImage& picture, TProblem& problem) {
  return Guarded(
      [&] {
        if (picture.isNull() || picture.depth() != 32) {
          Inform(ImageFormatUnsupportedText());
          return false;
        }
        const DiagramPasteResult result = RecognizeDiagramPicture(picture);
        if (!result.board.has_value()) {
          Inform(result.refusal.isEmpty() ? ImageNotRecognizedText() : result.refusal.toStdString());
          return false;
        }
        TChessboard* start = problem.StartPosition();
        uint8_t before[64];
        std::memcpy(before, start->m_aBoard, 64);
        std::memcpy(start->m_aBoard, result.board->data(), 64);
        try {
          start->RecountFiguresAndValidate(true);
        } catch (...) {
          std::memcpy(start->m_aBoard, before, 64);
          start->RecountFigures(false);
          throw;
        }
        return true;
      },
      false);
}

void PastePosition(TProblem* problem, bool mirror) {
  VoidGuarded([&] {
    if (problem == nullptr || problem->StartPosition() == nullptr) return;
    if (RefusePasteWhileBusy()) return;
    TViewState& view = ViewState();
    TChessboard* start = problem->StartPosition();
    if (view.positionSettingMode && view.shownBoard == start) TogglePositionSettingMode();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (data != nullptr && data->hasText()) {
      const QByteArray utf8 = data->text().toUtf8();
      PasteTextIntoProblem(*problem, std::string(utf8.constData(), static_cast<size_t>(utf8.size())), mirror);
      return;
    }
    if (data == nullptr || !data->hasImage()) {
      Inform(OperationFailedText());
      return;
    }
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    const bool pushed = PushUndoState(start, true);
    const TRedoList redoCopy = GetRedoList(problem->m_nId);
    TChessboard* shownBefore = view.shownBoard;
    ClearRedoList(problem->m_nId);
    if (view.shownBoard != start) SetAsCurrentPosition(start, false, false);
    if (!PasteBitmapPosition(picture, *problem)) {
      // The picture was not read: the line and its redo list come back.
      SetRedoList(problem->m_nId, redoCopy);
      if (shownBefore != nullptr && shownBefore != view.shownBoard) SetAsCurrentPosition(shownBefore, false, true);
      if (pushed) DropLastUndoState();
      RefreshView();
      return;
    }
    FinishPictureIntoProblem(*problem, mirror);
  });
}

void OpenDefaultProblemFile() {
  VoidGuarded([] { OpenCollectionFile(GetDefaultProblemFilePath()); });
}

void OpenSampleProblemFile() {
  VoidGuarded([] { OpenCollectionFile(GetSampleProblemFilePath()); });
}

bool OpenManual() {
  return Guarded([] { return OpenLocalFile(GetManualPath()); }, false);
}

bool OpenReadme() {
  return Guarded([] { return OpenLocalFile(GetReadmePath()); }, false);
}

bool OpenWebPage(const std::string& url) {
  return Guarded(
      [&] {
        if (!IsOpenableWebAddress(url)) return false;
        const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
        if (!address.isValid() || (address.scheme() != "http" && address.scheme() != "https")) return false;
        return OpenUrl(address);
      },
      false);
}

bool LaunchNewInstance(const std::string& argument) {
  return Guarded(
      [&] {
        const QString program = QCoreApplication::applicationFilePath();
        if (program.isEmpty()) return false;
        QStringList arguments;
        if (!argument.empty()) arguments << QString::fromStdString(argument);
        return QProcess::startDetached(program, arguments, QString::fromStdString(StartFolder()));
      },
      false);
}

void ShowPositionInNewInstance() {
  VoidGuarded([] {
    const auto line = SelectedLine();
    const auto problem = CurrentProblem();
    if (!line.has_value()) return;
    const int linePlies = problem != nullptr ? problem->StartPosition()->m_shLinePlies : line->index + 1;
    const std::string text =
        FormatLineCopyText(line->board, line->index, linePlies, problem != nullptr ? problem->m_sDescription : "");
    if (text.empty()) return;
    std::string path = problem != nullptr ? std::to_string(problem->m_nId) + "_" : std::string();
    if (!CreateNumberedTmpFile(path, ToWideString("1 " + text), false)) {
      Inform(OperationFailedText());
      return;
    }
    LaunchNewInstance(path);
  });
}

bool RunClipboardCommand(int command) {
  switch (command) {
    case kCmdCopyFullFen: CopyFenToClipboard(false); return true;
    case kCmdCopyFen: CopyFenToClipboard(true); return true;
    case kCmdCopy:
    case kAccCopy: CopyPositionCommand(true, true); return true;
    case kCmdCopyWithoutVariants: CopyPositionCommand(false, true); return true;
    case kCmdCopyWithoutVariantsOrTags: CopyPositionCommand(false, false); return true;
    case kCmdBoardCopyPosition: CopyPositionToClipboard(nullptr, true, true); return true;
    case kCmdBoardCopyFen: CopyLineFenToClipboard(); return true;
    case kCmdBoardNewInstance: ShowPositionInNewInstance(); return true;
    case kCmdPaste:
    case kAccPaste: PastePosition(CurrentProblem().get(), false); return true;
    case kCmdPasteMirror: PastePosition(CurrentProblem().get(), true); return true;
    case kCmdCopyMovesFull: CopyPlayedMovesToClipboard(false); return true;
    case kCmdCopyMovesShort: CopyPlayedMovesToClipboard(true); return true;
    case kCmdCopyVariantsFull: CopyVariantsToClipboard(false); return true;
    case kCmdCopyVariantsShort: CopyVariantsToClipboard(true); return true;
    case kCmdOpenDefaultFile: OpenDefaultProblemFile(); return true;
    case kCmdOpenSampleFile: OpenSampleProblemFile(); return true;
    case kCmdOpenManual: OpenManual(); return true;
    case kCmdOpenReadme: OpenReadme(); return true;
    default: return false;
  }
}
