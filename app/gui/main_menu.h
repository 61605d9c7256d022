// The main window's menu bar: its items, their texts in the three interface
// languages and their shortcuts.
#pragma once

#include <functional>

class QAction;
class QMenuBar;

// Fills `bar` with the main menu in the language (0 Polish, 1 English,
// 2 Ukrainian, every other value English); an item's trigger calls
// onCommand with the item's command id.
void BuildMainMenu(QMenuBar* bar, int languageId, std::function<void(int)> onCommand);
// Rewrites the texts of a menu bar made by BuildMainMenu in another language.
void ApplyMenuLanguage(QMenuBar* bar, int languageId);
// The action of a command id in a menu bar made by BuildMainMenu; null when none.
QAction* FindCommandAction(QMenuBar* bar, int commandId);
