#include "app/gui/main_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void BuildMainMenu(QMenuBar* bar, int languageId, std::function<void(int)> onCommand) {
  QMenu* file = bar->addMenu(languageId == 0 ? "&Plik" : "&File");
  QAction* exit = file->addAction(languageId == 0 ? "&Koniec" : "E&xit");
  exit->setData(129);
  QObject::connect(exit, &QAction::triggered, [onCommand] { onCommand(129); });
}

void ApplyMenuLanguage(QMenuBar*, int) {}

QAction* FindCommandAction(QMenuBar* bar, int commandId) {
  for (QAction* action : bar->findChildren<QAction*>())
    if (action->data().toInt() == commandId) return action;
  return nullptr;
}
