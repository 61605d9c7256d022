// The main window's menus: the menu bar, the context and tray menus, their
// items' command ids and texts in the three interface languages with their
// shortcut hints, and the accelerator keys.
//
// Every item carries its command id as the action's data. Choosing an item
// or pressing an accelerator key calls the onCommand given when the menu was
// built with that command id; an accelerator key calls it with the key's own
// id (610 for Ctrl+C, ...; CommandAction in app/core/command_ids.h gives the
// menu command with the same action).
#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

#include "app/core/ui_language.h"

class QAction;
class QMenu;
class QMenuBar;
class QShortcut;

// Fills `bar` with the main menu in the language (0 Polish, 1 English,
// 2 Ukrainian, every other value English) and gives its window the keys of
// the accelerator table (shortcuts that live on the bar, active while the
// bar's window is the active one); an item's trigger calls onCommand with
// the item's command id.
void BuildMainMenu(QMenuBar* bar, int languageId, std::function<void(int)> onCommand);
// Rewrites the texts of a menu bar made by BuildMainMenu in another language
// and checks the item of that language (285, 286 or 287) alone. The
// language menu's own texts and the processor items stay as they are.
void ApplyMenuLanguage(QMenuBar* bar, int languageId);
// The action of a command id in a menu bar made by BuildMainMenu; null when none.
QAction* FindCommandAction(QMenuBar* bar, int commandId);

// ---- accelerator table ----
struct TAcceleratorKey {
  QKeySequence key;
  int command;
};
// The keys BuildMainMenu installs, in table order.
const std::vector<TAcceleratorKey>& AcceleratorTable();
// The shortcut BuildMainMenu made for the key; null when none.
QShortcut* FindAccelerator(QMenuBar* bar, const QKeySequence& key);

// ---- processor affinity ----
// Makes the items of the "Processor &affinity" submenu: 2000 + i, "Procesor i"
// in every language, one per processor (at least one, at most 64),
// checkable; replaces the items made before.
void SetAffinityItems(QMenuBar* bar, int processorCount);

// ---- context and tray menus ----
// Ids of the menus BuildPopupMenu makes: 105 tray, 110 board (progress
// line), 115 variant, 117 move comment, 118 description link.
// Fills `menu` with the items of the menu id in the language; an unknown id
// leaves the menu empty.
void BuildPopupMenu(QMenu* menu, int menuId, int languageId, std::function<void(int)> onCommand);
// Rewrites the texts of a menu made by BuildPopupMenu in another language.
void ApplyPopupMenuLanguage(QMenu* menu, int menuId, int languageId);
// The action of a command id in a menu (and its submenus); null when none.
QAction* FindMenuCommandAction(QMenu* menu, int commandId);

// Refills the variant and branch menu (119): item k has command 1900 + k and
// the text itemTexts[k]; an empty text is a separator that still takes its
// number. Texts beyond the hundredth are left out.
void FillVariantBranchMenu(QMenu* menu, const std::vector<QString>& itemTexts, std::function<void(int)> onCommand);

// Items 257, 256 and 255 of the board menu and 149 of the main menu get
// their texts in the language, enabled when `enabled` is set and disabled
// (greyed) otherwise. Either menu may be null.
void SetManualEngineControlItems(QMenuBar* bar, QMenu* boardMenu, bool enabled, int languageId);

// The text of a command's item in a menu (100 main, 105, 110, 115, 117,
// 118) in the language; a null QString when the menu has no such item.
// Polish and Ukrainian texts that are missing give the English text.
QString MenuCommandText(int menuId, int commandId, int languageId);

// ---- the language switch of the whole window ----
// The menus of the window; any of them may be null.
struct TWindowMenus {
  QMenuBar* bar = nullptr;
  QMenu* tray = nullptr;             // 105
  QMenu* board = nullptr;            // 110
  QMenu* variant = nullptr;          // 115
  QMenu* moveComment = nullptr;      // 117
  QMenu* descriptionLink = nullptr;  // 118
};

// Checks the language item of the language (285, 286 or 287; 286 for every
// other id) and unchecks the other two.
void CheckLanguageItem(QMenuBar* bar, int languageId);

// The language switch, called at every refresh: checks the language item;
// then, unless the language is the one the menus were last written in and
// no rewrite is requested, converts the collection's language-bound data
// (ApplyUILanguage of app/core/ui_language.h), rewrites every menu and sets
// the manual engine-control items. The caller sets the tooltip titles
// (TooltipTitle) when the result asks for a rewrite.
TLanguageSwitchResult ApplyUILanguage(TUILanguageState& state, int languageId, const TLanguageSwitchTargets& targets,
                                      const TWindowMenus& menus, bool manualEngineControl);
