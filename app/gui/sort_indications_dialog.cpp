#include "app/gui/sort_indications_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/core/text_conversions.h"
#include "app/core/ui_language.h"
#include "engine/position/chessboard.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "platform/sync.h"
#include "problems/collection.h"
#include "problems/problem.h"
#include "problems/sort_indications.h"

namespace {
constexpr int kMaxFieldChars = 1022;
}  // namespace

SortIndicationsDialog::SortIndicationsDialog(QWidget* parent, TProblem* problem)
    : QDialog(parent), m_pProblem(problem) {
  SetModalDialogFrame(this);
  setWindowTitle(QStringLiteral("Sort indications"));
  auto* field = m_controls.Add(1007, new QLineEdit(this));
  field->setMaxLength(kMaxFieldChars);
  field->setMinimumWidth(340);
  auto* layout = new QGridLayout(this);
  layout->addWidget(field, 0, 0);
  const std::pair<int, const char*> help[] = {
      {1800, "Syntax: [ ~ ] [n.] [F] sqrFrom [| - | : | > ] sqrTo [ + ]"},
      {1801, "Moves should be separated with a comma or semicolon."},
      {1802, "  ~ means a suggestion to sort this move as the worst"},
      {1803, "  n is an optional move number"},
  };
  int row = 1;
  for (const auto& [number, text] : help)
    layout->addWidget(m_controls.Add(number, new QLabel(QString::fromLatin1(text), this)), row++, 0);
  auto* ok = m_controls.Add(1, new QPushButton(QStringLiteral("&OK"), this));
  auto* cancel = m_controls.Add(2, new QPushButton(QStringLiteral("&Cancel"), this));
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  layout->addLayout(buttons, row, 0);
  connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  if (m_pProblem != nullptr) {
    platform::CriticalSectionGuard guard(CollectionLock());
    field->setText(QString::fromStdString(SortIndicationsToText(m_pProblem->m_sortIndications)));
  }
}

QWidget* SortIndicationsDialog::Control(int number) const {
  return m_controls.Find(number);
}

void SortIndicationsDialog::OnOk() {
  const int languageId = LanguageId.load();
  try {
    if (m_pProblem == nullptr) {
      reject();
      return;
    }
    const std::string text =
        TrimSpaces(static_cast<QLineEdit*>(Control(1007))->text().left(kMaxFieldChars).toStdString());
    {
      // The parser replaces the indications only when every item is valid.
      platform::CriticalSectionGuard guard(CollectionLock());
      ParseSortIndications(&m_pProblem->m_sortIndications, text);
    }
    accept();
  } catch (const SolverError& error) {
    ShowUserMessage(TPromptKind::Information, SelectLanguageText(languageId, "Informacja", "Information", "Інформація"),
                    error.Message());
  } catch (...) {
    ShowUserMessage(TPromptKind::Information, SelectLanguageText(languageId, "Informacja", "Information", "Інформація"),
                    CaughtErrorText());
  }
}

bool ShowSortIndicationsDialog(QWidget* owner, TChessboard* position) {
  try {
    if (position == nullptr || position->m_pProblem == nullptr) return false;
    SortIndicationsDialog dialog(owner, position->m_pProblem);
    return dialog.exec() == QDialog::Accepted;
  } catch (...) {
    LogCaughtError("Sort indications dialog");
    return false;
  }
}
