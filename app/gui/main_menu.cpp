#include "app/gui/main_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QtGlobal>
#include <algorithm>
#include <exception>
#include <utility>

#include "app/core/command_ids.h"
#include "app/core/ui_language.h"

namespace {

// One entry of a menu: an item with its command, a separator, or a submenu
// with its entries, with its Polish, English and Ukrainian texts. A shortcut
// hint after "\t" reads the same in every language.
struct TMenuNode {
  enum class Kind { Item, Separator, Submenu };
  Kind kind = Kind::Item;
  int command = 0;
  const char* english = nullptr;
  const char* polish = nullptr;
  const char* ukrainian = nullptr;
  bool fixed = false;      // the same text in every language; never rewritten
  bool checkable = false;  // RefreshUIState checks it
  std::vector<TMenuNode> children;
};

// An item whose text is the same in every language (only fixed items).
TMenuNode Item(int command, const char* english) {
  TMenuNode node;
  node.command = command;
  node.english = english;
  return node;
}
TMenuNode Item(int command, const char* english, const char* polish, const char* ukrainian) {
  TMenuNode node = Item(command, english);
  node.polish = polish;
  node.ukrainian = ukrainian;
  return node;
}
TMenuNode Checkable(TMenuNode node) {
  node.checkable = true;
  return node;
}
TMenuNode Fixed(TMenuNode node) {
  node.fixed = true;
  return node;
}
TMenuNode Sep() {
  TMenuNode node;
  node.kind = TMenuNode::Kind::Separator;
  return node;
}
TMenuNode Sub(const char* english, const char* polish, const char* ukrainian, std::vector<TMenuNode> children) {
  TMenuNode node;
  node.kind = TMenuNode::Kind::Submenu;
  node.english = english;
  node.polish = polish;
  node.ukrainian = ukrainian;
  node.children = std::move(children);
  return node;
}

// Positions of the submenus that are found by position.
constexpr int kPriorityMenuPosition = 6;
constexpr int kAffinitySubmenuPosition = 6;
constexpr int kMaxProcessorItems = kCmdAffinityLast - kCmdAffinityFirst + 1;

// The main menu (100), top-level menus by position. Each item: command,
// English, Polish, Ukrainian.
const std::vector<TMenuNode>& MainMenuTable() {
  static const std::vector<TMenuNode> table = {
      Sub("&File", "&Plik", "&Файл",
          {
              Item(125, "&New file", "&Nowy plik", "&Новий файл"),
              Item(120, "&Open defaulf file (myChessProblems.cp)", "&Otwórz plik domyślny (myChessProblems.cp)",
                   "&Відкрити типовий файл (myChessProblems.cp)"),
              Item(121, "&Open sample compositions (&sample_problems.cp)",
                   "Otwórz &przykładowe kompozycje (sample_problems.cp)",
                   "Відкрити &приклади композицій (sample_problems.cp)"),
              Item(122, "Open file with chess problems (.cp) ...\tCtrl+O",
                   "Otwórz plik z problemami szachowymi (.cp) ...\tCtrl+O",
                   "Відкрити файл із шаховими задачами (.cp) ...\tCtrl+O"),
              Item(123, "&Save changes\tCtrl + S", "&Zapisz zmiany\tCtrl + S", "&Зберегти зміни\tCtrl + S"),
              Item(124, "Save &as...", "Zapisz &jako...", "Зберегти &як..."),
              Sep(),
              Item(126, "&Append problems from another .cp file...", "&Dołącz problemy z innego pliku .cp...",
                   "&Додати задачі з іншого файлу .cp..."),
              Item(128, "&Remove problems that are present in another .cp file...",
                   "&Usuń problemy obecne w innym pliku .cp...", "В&илучити задачі, наявні в іншому файлі .cp..."),
              Sep(),
              Item(129, "E&xit", "Za&kończ", "Ви&хід"),
          }),
      Sub("&Position", "P&ozycja", "&Позиція",
          {
              Item(132, "Copy\tCtrl+C", "Kopiuj\tCtrl+C", "Копіювати\tCtrl+C"),
              Item(298, "Copy without variants", "Kopiuj bez wariantów", "Копіювати без варіантів"),
              Item(299, "Copy without variants or tags", "Kopiuj bez wariantów i tagów",
                   "Копіювати без варіантів і тегів"),
              Item(612, "Copy FEN code of position\tCtrl+Shift+C", "Kopiuj kod FEN pozycji\tCtrl+Shift+C",
                   "Копіювати FEN-код позиції\tCtrl+Shift+C"),
              Item(131, "Copy full FEN code of position", "Kopiuj pełny kod FEN pozycji",
                   "Копіювати повний FEN-код позиції"),
              Item(133, "Paste (position/FEN/moves)\tCtrl+V", "Wklej (pozycja/FEN/posunięcia)\tCtrl+V",
                   "Вставити (позиція/FEN/ходи)\tCtrl+V"),
              Item(134, "Paste as mirror", "Wklej jako lustrzane odbicie", "Вставити як дзеркальне відображення"),
              Sep(),
              Item(139, "Rotate position 90°", "Obróć pozycję o 90°", "Повернути позицію на 90°"),
              Item(138, "Swap black and white", "Zamień białe z czarnymi", "Поміняти місцями білих і чорних"),
              Item(295, "Shift position left\tCtrl+L", "Przesuń pozycję w lewo\tCtrl+L",
                   "Зсунути позицію ліворуч\tCtrl+L"),
              Item(296, "Shift position right\tCtrl+R", "Przesuń pozycję w prawo\tCtrl+R",
                   "Зсунути позицію праворуч\tCtrl+R"),
              Item(297, "Shift position up\tCtrl+U", "Przesuń pozycję w górę\tCtrl+U", "Зсунути позицію вгору\tCtrl+U"),
              Item(305, "Shift position down\tCtrl+D", "Przesuń pozycję w dół\tCtrl+D",
                   "Зсунути позицію вниз\tCtrl+D"),
              Sep(),
              Item(136, "Copy moves - short notation", "Kopiuj posunięcia - notacja skrócona",
                   "Копіювати ходи - коротка нотація"),
              Item(135, "Copy moves - full notation", "Kopiuj posunięcia - notacja pełna",
                   "Копіювати ходи - повна нотація"),
              Item(216, "Copy variants - short notation", "Kopiuj warianty - notacja skrócona",
                   "Копіювати варіанти - коротка нотація"),
              Item(214, "Copy variants - full notation", "Kopiuj warianty - notacja pełna",
                   "Копіювати варіанти - повна нотація"),
              Sep(),
              Item(137, "Switch on/off position setting mode", "Włącz/wyłącz tryb ustawiania pozycji",
                   "Увімкнути/вимкнути режим розстановки позиції"),
              Item(210, "Increase stipulation (#n)\tClick arrow up", "Zwiększ liczbę posunięć (#n)\tClick arrow up",
                   "Збільшити кількість ходів (#n)\tClick arrow up"),
              Item(211, "Decrease stipulation (#n)\tClick arrow down",
                   "Zmniejsz liczbę posunięć (#n)\tClick arrow down", "Зменшити кількість ходів (#n)\tClick arrow down"),
              Item(212, "Increase stipulation (#n) by 10\tRight click arrow up",
                   "Zwiększ liczbę posunięć (#n) o 10\tRight click arrow up",
                   "Збільшити кількість ходів (#n) на 10\tRight click arrow up"),
              Item(213, "Decrease stipulation (#n) by 10\tRight click arrow down",
                   "Zmniejsz liczbę posunięć (#n) o 10\tRight click arrow down",
                   "Зменшити кількість ходів (#n) на 10\tRight click arrow down"),
              Sep(),
              Item(208, "Undo last change\tCtrl+Z", "Cofnij ostatnią zmianę\tCtrl+Z", "Скасувати останню зміну\tCtrl+Z"),
              Item(209, "Redo last change\tCtrl+Y", "Ponów ostatnią zmianę\tCtrl+Y", "Повторити останню зміну\tCtrl+Y"),
          }),
      Sub("P&roblem", "P&roblem", "&Задача",
          {
              Sub("Problem type", "Rodzaj problemu", "Тип задачі",
                  {
                      Checkable(Item(195, "Two-,Three-/Moremover", "Dwu-,Trzy-/Wielochodówka",
                                     "Дво-,Три-/Багатоходівка")),
                      Checkable(Item(196, "Selfmate", "Samomat", "Обернений мат")),
                      Checkable(Item(197, "Helpmate", "Mat pomocniczy", "Кооперативний мат")),
                  }),
              Sep(),
              Item(140, "&Solve problem\tF5", "&Rozwiąż problem\tF5", "&Розв'язати задачу\tF5"),
              Item(141, "Find &all solutions(right click on Start button)\tShift+F5",
                   "Znajdź &wszystkie rozwiązania (prawy klik na przycisku Start)\tShift+F5",
                   "Знайти в&сі розв'язки (правий клік на кнопці Start)\tShift+F5"),
              Item(152, "Find best defence for &black\tF5", "Znajdź najlepszą o&bronę czarnych\tF5",
                   "Знайти найкращий захист &чорних\tF5"),
              Item(153, "Find best defence for black - more &thorough search\tright mouseclick",
                   "Znajdź najlepszą obronę czarnych - dokładniejsze &szukanie\tright mouseclick",
                   "Знайти найкращий захист чорних - ретельніший по&шук\tright mouseclick"),
              Item(142, "&Stop solving", "&Zatrzymaj rozwiązywanie", "&Зупинити розв'язування"),
              Item(164, "Solve and show whole main &variant\tAlt+F5 or middle-click",
                   "Rozwiąż i pokaż cały wariant &główny\tAlt+F5 or middle-click",
                   "Розв'язати й показати &весь основний варіант\tAlt+F5 or middle-click"),
              Item(143, "&Pause (right click)", "&Pauza (prawy klik)", "Па&уза (правий клік)"),
              Item(169, "&Pause one thread (right click + ctrl)", "Pauza &jednego wątku (prawy klik + ctrl)",
                   "Пауза о&дного потоку (правий клік + ctrl)"),
              Item(144, "&Resume solving", "&Kontynuuj rozwiązywanie", "Продов&жити розв'язування"),
              Sep(),
              Item(150, "&Move back", "&Cofnij posunięcie", "&Хід назад"),
              Item(151, "Re&do move", "Ponów posunięci&e", "Пов&торити хід"),
              Item(176, "Add/edit &comment to last move\tright mouseclick",
                   "Dodaj/edytuj ko&mentarz do ostatniego posunięcia\tright mouseclick",
                   "Додати/редагувати &коментар до останнього ходу\tright mouseclick"),
              Sep(),
              Item(145, "&Next problem\tCtrl+Shift+Right arrow", "N&astępny problem\tCtrl+Shift+Right arrow",
                   "&Наступна задача\tCtrl+Shift+Right arrow"),
              Item(146, "&Previous problem\tLeft arrow", "Poprze&dni problem\tLeft arrow",
                   "Поп&ередня задача\tLeft arrow"),
              Item(147, "&New problem\tCtrl+N", "&Nowy problem\tCtrl+N", "Нов&а задача\tCtrl+N"),
              Item(159, "Go to &first problem\tCtrl+Home", "Przejdź do p&ierwszego problemu\tCtrl+Home",
                   "Перейти до &першої задачі\tCtrl+Home"),
              Item(160, "Go to &last problem\tCtrl+End", "Przejdź do &ostatniego problemu\tCtrl+End",
                   "Перейти до &останньої задачі\tCtrl+End"),
              Sep(),
              Item(167, "Go to previously viewed problem\tCtrl Minus",
                   "Przejdź do poprzednio oglądanego problemu\tCtrl Minus",
                   "Перейти до попередньо переглянутої задачі\tCtrl Minus"),
              Item(168, "Return from Ctrl-Minus\tCtrl Plus", "Powrót po Ctrl-Minus\tCtrl Plus",
                   "Повернутися після Ctrl-Minus\tCtrl Plus"),
              Sep(),
              Item(161, "Add tag to the problem...\tCtrl+T", "Dodaj tag do problemu...\tCtrl+T",
                   "Додати тег до задачі...\tCtrl+T"),
              Item(162, "Remove tag from current problem...\tCtrl+Shift+T",
                   "Usuń tag z bieżącego problemu...\tCtrl+Shift+T", "Вилучити тег з поточної задачі...\tCtrl+Shift+T"),
              Item(163, "Append set of tags from other .cp file...", "Dołącz zestaw tagów z innego pliku .cp...",
                   "Додати набір тегів з іншого файлу .cp..."),
              Sep(),
              Item(156, "Find problem...\tCtrl+F", "Znajdź problem...\tCtrl+F", "Знайти задачу...\tCtrl+F"),
              Item(158, "Find next\tF3", "Znajdź następny\tF3", "Знайти наступну\tF3"),
              Item(157, "Find previous\tShift+F3", "Znajdź poprzedni\tShift+F3", "Знайти попередню\tShift+F3"),
              Item(154, "Select problem number...\tCtrl+G", "Wybierz numer problemu...\tCtrl+G",
                   "Вибрати номер задачі...\tCtrl+G"),
              Item(155, "Select problem from list...\tCtrl+Shift+G", "Wybierz problem z listy...\tCtrl+Shift+G",
                   "Вибрати задачу зі списку...\tCtrl+Shift+G"),
              Item(207, "Find similar positions", "Znajdź podobne pozycje", "Знайти схожі позиції"),
          }),
      Sub("&View", "&Widok", "&Вигляд",
          {
              Item(190, "&Rotate chessboard view", "&Obróć widok szachownicy", "&Повернути вигляд шахівниці"),
              Item(192, "&Enlarge/minimize progress information area", "&Powiększ/zmniejsz panel postępu analizy",
                   "&Збільшити/зменшити панель перебігу розв'язування"),
          }),
      Sub("Var&iant", "W&ariant", "Варі&ант",
          {
              Item(270, "Save moves as main variant", "Zapisz posunięcia jako wariant główny",
                   "Зберегти ходи як основний варіант"),
              Item(271, "Save moves as variant...", "Zapisz posunięcia jako wariant...", "Зберегти ходи як варіант..."),
              Sep(),
              Item(274, "Show main variant", "Pokaż wariant główny", "Показати основний варіант"),
              Item(276, "Show variant...", "Pokaż wariant...", "Показати варіант..."),
              Sep(),
              Item(275, "Animate main variant", "Animuj wariant główny", "Анімувати основний варіант"),
              Item(277, "Animate variant...", "Animuj wariant...", "Анімувати варіант..."),
              Item(278, "Stop variant animation", "Zatrzymaj animację wariantu", "Зупинити анімацію варіанта"),
              Sep(),
              Item(280, "Remove variant...", "Usuń wariant...", "Вилучити варіант..."),
          }),
      Sub("&Advanced", "&Zaawansowane", "&Додатково",
          {
              Item(677, "Select &heuristics and find solution\tCtrl+F5",
                   "Wybierz &heurystyki i znajdź rozwiązanie\tCtrl+F5", "Вибрати &евристики і знайти розв'язок\tCtrl+F5"),
              Item(679, "Select &heuristics and find all solutions\tShift+Ctrl+F5",
                   "Wybierz heurystyki i znajdź &wszystkie rozwiązania\tShift+Ctrl+F5",
                   "Вибрати евристики і знайти &всі розв'язки\tShift+Ctrl+F5"),
              Item(171, "Sort &indications...\tCtrl+W", "&Sortuj wskazania...\tCtrl+W", "&Сортувати вказівки...\tCtrl+W"),
              Sep(),
              Item(170, "&Options", "&Opcje", "&Параметри"),
              Sep(),
              Item(178, "Save temporary register of current problem", "Zapisz rejestr tymczasowy bieżącego problemu",
                   "Зберегти тимчасовий реєстр поточної задачі"),
              Item(193, "Save temporary register of current problem as...",
                   "Zapisz rejestr tymczasowy bieżącego problemu jako...",
                   "Зберегти тимчасовий реєстр поточної задачі як..."),
              Item(179, "Read temporary register of current problem from default file",
                   "Wczytaj rejestr tymczasowy bieżącego problemu z pliku domyślnego",
                   "Прочитати тимчасовий реєстр поточної задачі з типового файлу"),
              Item(194, "Read temporary register from file...", "Wczytaj rejestr tymczasowy z pliku...",
                   "Прочитати тимчасовий реєстр з файлу..."),
              Item(177, "Clear temporary register of current problem", "Wyczyść rejestr tymczasowy bieżącego problemu",
                   "Очистити тимчасовий реєстр поточної задачі"),
              Sep(),
              Item(149, "Skip analysis of current move and go to the &next one",
                   "Pomiń analizę bieżącego posunięcia i przejdź do &następnego",
                   "Пропустити аналіз поточного ходу й перейти до &наступного"),
              Item(183, "Display &id of current position and copy it to clipboard",
                   "Pokaż &identyfikator bieżącej pozycji i skopiuj go do schowka",
                   "Показати &ідентифікатор поточної позиції й скопіювати його в буфер обміну"),
              Sep(),
              Item(184, "Run regression test (solve all problems in the current file)",
                   "Uruchom test regresyjny (rozwiąż wszystkie problemy z bieżącego pliku)",
                   "Запустити регресійний тест (розв'язати всі задачі поточного файлу)"),
              Item(215, "Run quick regression test (solve single problem for no longer than 64 sec.)",
                   "Uruchom szybki test regresyjny (każdy problem rozwiązywany nie dłużej niż 64 s)",
                   "Запустити швидкий регресійний тест (кожна задача розв'язується не довше 64 с)"),
              Sep(),
              Item(180, "Display current status of global register (precalculated data in memory)",
                   "Pokaż bieżący stan rejestru globalnego (dane prekalkulowane w pamięci)",
                   "Показати поточний стан глобального реєстру (попередньо обчислені дані в пам'яті)"),
              Item(189, "Verify files of precalulcated data (global register) on disk",
                   "Weryfikuj pliki danych prekalkulowanych (rejestr globalny) na dysku",
                   "Перевірити файли попередньо обчислених даних (глобальний реєстр) на диску"),
              Item(199, "Verify files of precalulcated data on disk - resume from cur.pos.type",
                   "Weryfikuj pliki danych prekalkulowanych na dysku - wznów od bieżącego typu pozycji",
                   "Перевірити файли попередньо обчислених даних на диску - продовжити з поточного типу позиції"),
              Item(173, "Show &max #n for positions of this type + next position\tCtrl+M",
                   "Pokaż &maksymalne #n dla pozycji tego typu + następna pozycja\tCtrl+M",
                   "Показати &максимальне #n для позицій цього типу + наступна позиція\tCtrl+M"),
              Item(174, "Show max #n for positions of this type - previous position\tCtrl+M",
                   "Pokaż maksymalne #n dla pozycji tego typu - poprzednia pozycja\tCtrl+M",
                   "Показати максимальне #n для позицій цього типу - попередня позиція\tCtrl+M"),
              Item(175, "&Information about position\tCtrl+I", "In&formacje o pozycji\tCtrl+I",
                   "Ін&формація про позицію\tCtrl+I"),
              Item(205, "Paste position of this type by index", "Wklej pozycję tego typu według indeksu",
                   "Вставити позицію цього типу за індексом"),
              Item(182, "Previous position of this type\tShift+Ctrl+P", "Poprzednia pozycja tego typu\tShift+Ctrl+P",
                   "Попередня позиція цього типу\tShift+Ctrl+P"),
              Item(181, "Next position of this type\tShift+Ctrl+N", "Następna pozycja tego typu\tShift+Ctrl+N",
                   "Наступна позиція цього типу\tShift+Ctrl+N"),
              Sep(),
              Item(188, "Verify correctness of generated precalculated data (Nalimov) for this position type",
                   "Weryfikuj poprawność wygenerowanych danych prekalkulowanych (Nalimow) dla tego typu pozycji",
                   "Перевірити правильність згенерованих попередньо обчислених даних (Налімов) для цього типу позиції"),
              Item(206, "Verify correctness of partially generated precalculated data for this position type",
                   "Weryfikuj poprawność częściowo wygenerowanych danych prekalkulowanych dla tego typu pozycji",
                   "Перевірити правильність частково згенерованих попередньо обчислених даних для цього типу позиції"),
              Sep(),
              Item(172, "&Precalculate data (Nalimov tablebases) for this position type",
                   "Wygeneruj dane &prekalkulowane (tablice Nalimowa) dla tego typu pozycji",
                   "Попередньо &обчислити дані (таблиці Налімова) для цього типу позиції"),
              Sep(),
              Item(218, "Check if FEN codes from selected file (any text format) exist in the current file...",
                   "Sprawdź, czy kody FEN z wybranego pliku (dowolny format tekstowy) występują w bieżącym pliku...",
                   "Перевірити, чи є FEN-коди з вибраного файлу (будь-який текстовий формат) у поточному файлі..."),
          }),
      Sub("Priori&ty", "Priory&tet", "Пріори&тет",
          {
              Checkable(Item(200, "&High", "&Wysoki", "&Високий")),
              Checkable(Item(201, "&Above normal", "&Powyżej normalnego", "В&ище звичайного")),
              Checkable(Item(202, "&Normal", "&Normalny", "&Звичайний")),
              Checkable(Item(203, "&Below normal (recommended)", "P&oniżej normalnego (zalecany)",
                             "Нижче звичайного (&рекомендовано)")),
              Checkable(Item(204, "&Low", "Ni&ski", "&Низький")),
              Sep(),
              Sub("Processor &affinity", "&Koligacja procesorów", "&Прив'язка до процесорів",
                  {
                      Fixed(Checkable(Item(2000, "Procesor 0"))),
                  }),
          }),
      Sub("&Help", "Pomo&c", "Довід&ка",
          {
              Item(198, "Open &manual (quick start)", "Otwórz &instrukcję (szybki start)",
                   "Відкрити &посібник (швидкий старт)"),
              Item(187, "&Open readme.txt", "&Otwórz readme.txt", "&Відкрити readme.txt"),
              Item(185, "&About", "O p&rogramie", "П&ро програму"),
              Sep(),
              Item(165, "&Threads...", "&Wątki...", "П&отоки..."),
          }),
      Fixed(Sub("&Language/Język/Mова", nullptr, nullptr,
                {
                    Fixed(Checkable(Item(285, "&Polski"))),
                    Fixed(Checkable(Item(286, "&English"))),
                    Fixed(Checkable(Item(287, "Українськ&а"))),
                })),
  };
  return table;
}

// The context and tray menus; null for another id.
const std::vector<TMenuNode>* PopupMenuTable(int menuId) {
  static const std::vector<TMenuNode> tray = {
      Item(300, "Show program", "Pokaż program", "Показати програму"),
      Sep(),
      Item(310, "Close program", "Zamknij program", "Закрити програму"),
  };
  static const std::vector<TMenuNode> board = {
      Item(250, "Copy position to clipboard", "Kopiuj pozycję do schowka", "Копіювати позицію в буфер обміну"),
      Item(251, "Copy FEN of the position to clipboard", "Kopiuj FEN pozycji do schowka",
           "Копіювати FEN позиції в буфер обміну"),
      Item(252, "Display position in new instance of program", "Wyświetl pozycję w nowym oknie programu",
           "Показати позицію в новому екземплярі програми"),
      Sep(),
      Item(257, "Shift current move to be analyzed as the last one",
           "Przesuń bieżące posunięcie na koniec kolejki analizy", "Перемістити поточний хід у кінець черги аналізу"),
      Item(256, "Swap order of analysis with the next move", "Zamień kolejność analizy z następnym posunięciem",
           "Поміняти порядок аналізу з наступним ходом"),
      Item(255, "Skip to analysis of next move", "Przejdź do analizy następnego posunięcia",
           "Перейти до аналізу наступного ходу"),
  };
  static const std::vector<TMenuNode> variant = {
      Item(270, "Save as main variant", "Zapisz jako wariant główny", "Зберегти як основний варіант"),
      Item(271, "Save variant as...", "Zapisz wariant jako...", "Зберегти варіант як..."),
      Sep(),
      Item(274, "Show main variant", "Pokaż wariant główny", "Показати основний варіант"),
      Item(276, "Show variant...", "Pokaż wariant...", "Показати варіант..."),
      Sep(),
      Item(275, "Animate main variant (move by move)", "Animuj wariant główny (posunięcie po posunięciu)",
           "Анімувати основний варіант (хід за ходом)"),
      Item(277, "Animate variant...", "Animuj wariant...", "Анімувати варіант..."),
      Item(278, "Stop animating variant", "Zatrzymaj animację wariantu", "Зупинити анімацію варіанта"),
      Sep(),
      Item(279, "Rename this variant...", "Zmień nazwę tego wariantu...", "Перейменувати цей варіант..."),
      Item(280, "Remove variant...", "Usuń wariant...", "Вилучити варіант..."),
  };
  static const std::vector<TMenuNode> moveComment = {
      Item(290, "Add/edit comment to to this move", "Dodaj/edytuj komentarz do tego posunięcia",
           "Додати/редагувати коментар до цього ходу"),
  };
  static const std::vector<TMenuNode> descriptionLink = {
      Item(320, "Open page in default browser", "Otwórz stronę w domyślnej przeglądarce",
           "Відкрити сторінку в типовому браузері"),
      Item(321, "Copy address to clipboard", "Kopiuj adres do schowka", "Копіювати адресу в буфер обміну"),
      Item(325, "Edit problem description...", "Edytuj opis problemu...", "Редагувати опис задачі..."),
  };
  switch (menuId) {
    case kMenuTray: return &tray;
    case kMenuBoard: return &board;
    case kMenuVariant: return &variant;
    case kMenuMoveComment: return &moveComment;
    case kMenuDescriptionLink: return &descriptionLink;
    default: return nullptr;
  }
}

const std::vector<TMenuNode>* MenuTable(int menuId) {
  return menuId == kMenuMain ? &MainMenuTable() : PopupMenuTable(menuId);
}

QString NodeText(const TMenuNode& node, int languageId) {
  if (node.fixed) return QString::fromUtf8(node.english);
  return QString::fromUtf8(SelectLanguageText(languageId, node.polish, node.english, node.ukrainian));
}

const TMenuNode* FindNode(const std::vector<TMenuNode>& nodes, int command) {
  for (const TMenuNode& node : nodes) {
    if (node.kind == TMenuNode::Kind::Item && node.command == command) return &node;
    if (node.kind == TMenuNode::Kind::Submenu)
      if (const TMenuNode* found = FindNode(node.children, command)) return found;
  }
  return nullptr;
}

// Calls the window's command handler; nothing the handler throws leaves the
// Qt slot that called it.
void Dispatch(const std::function<void(int)>& onCommand, int command) {
  if (!onCommand) return;
  try {
    onCommand(command);
  } catch (const std::exception& error) {
    qWarning("command %d failed: %s", command, error.what());
  } catch (...) {
    qWarning("command %d failed", command);
  }
}

// Keeps the onCommand of a menu for the items made after it was built.
const char kSinkName[] = "menuCommandSink";

class TCommandSink : public QObject {
 public:
  TCommandSink(QObject* parent, std::function<void(int)> onCommand)
      : QObject(parent), m_fnOnCommand(std::move(onCommand)) {
    setObjectName(kSinkName);
  }
  void Send(int command) const { Dispatch(m_fnOnCommand, command); }

 private:
  std::function<void(int)> m_fnOnCommand;
};

TCommandSink* FindSink(QObject* owner) {
  if (owner == nullptr) return nullptr;
  return dynamic_cast<TCommandSink*>(owner->findChild<QObject*>(kSinkName, Qt::FindDirectChildrenOnly));
}

QAction* AddCommandItem(QMenu* menu, const QString& text, int command, bool checkable, TCommandSink* sink) {
  QAction* action = menu->addAction(text);
  action->setData(command);
  action->setCheckable(checkable);
  QObject::connect(action, &QAction::triggered, sink, [sink, command] { sink->Send(command); });
  return action;
}

void AddNodes(QMenu* menu, const std::vector<TMenuNode>& nodes, int languageId, TCommandSink* sink) {
  for (const TMenuNode& node : nodes) {
    switch (node.kind) {
      case TMenuNode::Kind::Separator: menu->addSeparator(); break;
      case TMenuNode::Kind::Item:
        AddCommandItem(menu, NodeText(node, languageId), node.command, node.checkable, sink);
        break;
      case TMenuNode::Kind::Submenu:
        AddNodes(menu->addMenu(NodeText(node, languageId)), node.children, languageId, sink);
        break;
    }
  }
}

QAction* FindActionIn(const QList<QAction*>& actions, int command) {
  for (QAction* action : actions)
    if (!action->isSeparator() && action->menu() == nullptr && action->data().toInt() == command) return action;
  return nullptr;
}

// Submenus by their position, items by their command id.
void RewriteNodes(QMenu* menu, const std::vector<TMenuNode>& nodes, int languageId) {
  const QList<QAction*> actions = menu->actions();
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TMenuNode& node = nodes[i];
    if (node.kind == TMenuNode::Kind::Submenu) {
      QAction* action = actions.value(static_cast<qsizetype>(i));
      if (action == nullptr || action->menu() == nullptr) continue;
      if (!node.fixed) action->setText(NodeText(node, languageId));
      RewriteNodes(action->menu(), node.children, languageId);
    } else if (node.kind == TMenuNode::Kind::Item && !node.fixed) {
      if (QAction* action = FindActionIn(actions, node.command)) action->setText(NodeText(node, languageId));
    }
  }
}

QAction* FindActionDeep(const QList<QAction*>& actions, int command) {
  if (QAction* action = FindActionIn(actions, command)) return action;
  for (QAction* action : actions)
    if (action->menu() != nullptr)
      if (QAction* found = FindActionDeep(action->menu()->actions(), command)) return found;
  return nullptr;
}

QMenu* SubmenuAt(const QList<QAction*>& actions, int position) {
  QAction* action = actions.value(position);
  return action != nullptr ? action->menu() : nullptr;
}

QMenu* AffinityMenu(QMenuBar* bar) {
  QMenu* priority = SubmenuAt(bar->actions(), kPriorityMenuPosition);
  return priority != nullptr ? SubmenuAt(priority->actions(), kAffinitySubmenuPosition) : nullptr;
}

// Removes what an earlier build left in the owner.
void ClearBuiltChildren(QObject* owner) {
  const QObjectList children = owner->children();
  for (QObject* child : children)
    if (qobject_cast<QMenu*>(child) != nullptr || qobject_cast<QShortcut*>(child) != nullptr ||
        child->objectName() == QLatin1String(kSinkName))
      delete child;
}

}  // namespace

void BuildMainMenu(QMenuBar* bar, int languageId, std::function<void(int)> onCommand) {
  bar->clear();
  ClearBuiltChildren(bar);
  auto* sink = new TCommandSink(bar, std::move(onCommand));
  for (const TMenuNode& top : MainMenuTable()) AddNodes(bar->addMenu(NodeText(top, languageId)), top.children, languageId, sink);
  for (const TAcceleratorKey& entry : AcceleratorTable()) {
    auto* shortcut = new QShortcut(entry.key, bar);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setProperty("command", entry.command);
    const int command = entry.command;
    QObject::connect(shortcut, &QShortcut::activated, sink, [sink, command] { sink->Send(command); });
  }
  ApplyMenuLanguage(bar, languageId);
}

void ApplyMenuLanguage(QMenuBar* bar, int languageId) {
  const QList<QAction*> tops = bar->actions();
  const std::vector<TMenuNode>& table = MainMenuTable();
  for (size_t i = 0; i < table.size(); ++i) {
    QAction* top = tops.value(static_cast<qsizetype>(i));
    if (top == nullptr || top->menu() == nullptr) continue;
    if (!table[i].fixed) top->setText(NodeText(table[i], languageId));
    RewriteNodes(top->menu(), table[i].children, languageId);
  }
  CheckLanguageItem(bar, languageId);
  bar->update();
}

void CheckLanguageItem(QMenuBar* bar, int languageId) {
  const int checked = LanguageCommand(languageId);
  for (int command : {kCmdLanguagePolish, kCmdLanguageEnglish, kCmdLanguageUkrainian})
    if (QAction* action = FindCommandAction(bar, command)) action->setChecked(command == checked);
}

QAction* FindCommandAction(QMenuBar* bar, int commandId) {
  return bar != nullptr ? FindActionDeep(bar->actions(), commandId) : nullptr;
}

const std::vector<TAcceleratorKey>& AcceleratorTable() {
  static const std::vector<TAcceleratorKey> table = {
      {QKeySequence(Qt::CTRL | Qt::Key_C), kAccCopy},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), kCmdCopyFen},
      {QKeySequence(Qt::CTRL | Qt::Key_V), kAccPaste},
      {QKeySequence(Qt::CTRL | Qt::Key_F), kAccFindProblem},
      {QKeySequence(Qt::CTRL | Qt::Key_G), kAccSelectProblemNumber},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), kAccSelectProblemFromList},
      {QKeySequence(Qt::CTRL | Qt::Key_N), kAccNewProblem},
      {QKeySequence(Qt::CTRL | Qt::Key_P), kAccCtrlP},
      {QKeySequence(Qt::CTRL | Qt::Key_O), kAccOpenFile},
      {QKeySequence(Qt::CTRL | Qt::Key_S), kAccSaveChanges},
      {QKeySequence(Qt::CTRL | Qt::Key_I), kCmdPositionInformation},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), kCmdPreviousPositionOfType},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), kCmdNextPositionOfType},
      {QKeySequence(Qt::CTRL | Qt::Key_M), kCmdMaxMateNext},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), kCmdMaxMatePrevious},
      {QKeySequence(Qt::CTRL | Qt::Key_W), kCmdSortIndications},
      {QKeySequence(Qt::CTRL | Qt::Key_L), kCmdShiftLeft},
      {QKeySequence(Qt::CTRL | Qt::Key_R), kCmdShiftRight},
      {QKeySequence(Qt::CTRL | Qt::Key_U), kCmdShiftUp},
      {QKeySequence(Qt::CTRL | Qt::Key_D), kCmdShiftDown},
      {QKeySequence(Qt::CTRL | Qt::Key_Z), kCmdUndoChange},
      {QKeySequence(Qt::CTRL | Qt::Key_Y), kCmdRedoChange},
      {QKeySequence(Qt::Key_F3), kAccFindNext},
      {QKeySequence(Qt::SHIFT | Qt::Key_F3), kAccFindPrevious},
      {QKeySequence(Qt::Key_F5), kAccSolve},
      {QKeySequence(Qt::SHIFT | Qt::Key_F5), kAccFindAllSolutions},
      {QKeySequence(Qt::CTRL | Qt::Key_F5), kCmdSelectHeuristicsSolve},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5), kCmdSelectHeuristicsAllSolutions},
      {QKeySequence(Qt::ALT | Qt::Key_F5), kAccSolveShowMainVariant},
      {QKeySequence(Qt::CTRL | Qt::Key_Home), kAccFirstProblem},
      {QKeySequence(Qt::CTRL | Qt::Key_End), kAccLastProblem},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), kAccHeuristicCutDiagnostic},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), kCmdNextProblem},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), kCmdPreviousProblem},
      {QKeySequence(Qt::CTRL | Qt::Key_T), kCmdAddTag},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), kCmdRemoveTag},
      {QKeySequence(Qt::CTRL | Qt::Key_Minus), kCmdHistoryBack},
      {QKeySequence(Qt::CTRL | Qt::Key_Plus), kCmdHistoryForward},
      // The plus of the main keyboard shares its key with "=": Ctrl and that
      // key unshifted arrives as Ctrl+=.
      {QKeySequence(Qt::CTRL | Qt::Key_Equal), kCmdHistoryForward},
  };
  return table;
}

QShortcut* FindAccelerator(QMenuBar* bar, const QKeySequence& key) {
  if (bar == nullptr) return nullptr;
  for (QShortcut* shortcut : bar->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
    if (shortcut->key() == key) return shortcut;
  return nullptr;
}

void SetAffinityItems(QMenuBar* bar, int processorCount) {
  QMenu* menu = AffinityMenu(bar);
  TCommandSink* sink = FindSink(bar);
  if (menu == nullptr || sink == nullptr) return;
  const int count = std::clamp(processorCount, 1, kMaxProcessorItems);
  for (QAction* action : menu->actions()) {
    menu->removeAction(action);
    delete action;
  }
  for (int i = 0; i < count; ++i)
    AddCommandItem(menu, QStringLiteral("Procesor %1").arg(i), kCmdAffinityFirst + i, true, sink);
}

void BuildPopupMenu(QMenu* menu, int menuId, int languageId, std::function<void(int)> onCommand) {
  menu->clear();
  ClearBuiltChildren(menu);
  const std::vector<TMenuNode>* table = PopupMenuTable(menuId);
  if (table == nullptr) return;
  auto* sink = new TCommandSink(menu, std::move(onCommand));
  AddNodes(menu, *table, languageId, sink);
}

void ApplyPopupMenuLanguage(QMenu* menu, int menuId, int languageId) {
  const std::vector<TMenuNode>* table = PopupMenuTable(menuId);
  if (menu != nullptr && table != nullptr) RewriteNodes(menu, *table, languageId);
}

QAction* FindMenuCommandAction(QMenu* menu, int commandId) {
  return menu != nullptr ? FindActionDeep(menu->actions(), commandId) : nullptr;
}

void FillVariantBranchMenu(QMenu* menu, const std::vector<QString>& itemTexts, std::function<void(int)> onCommand) {
  menu->clear();
  ClearBuiltChildren(menu);
  auto* sink = new TCommandSink(menu, std::move(onCommand));
  const int count = static_cast<int>(std::min<size_t>(itemTexts.size(), kCmdVariantBranchLast - kCmdVariantBranchFirst + 1));
  for (int k = 0; k < count; ++k) {
    const QString& text = itemTexts[static_cast<size_t>(k)];
    if (text.isEmpty())
      menu->addSeparator();
    else
      AddCommandItem(menu, text, kCmdVariantBranchFirst + k, false, sink);
  }
}

void SetManualEngineControlItems(QMenuBar* bar, QMenu* boardMenu, bool enabled, int languageId) {
  const auto update = [enabled, languageId](QAction* action, int menuId, int command) {
    if (action == nullptr) return;
    action->setText(MenuCommandText(menuId, command, languageId));
    action->setEnabled(enabled);
  };
  for (int command : {kCmdBoardMoveToLast, kCmdBoardSwapWithNextMove, kCmdBoardSkipToNextMove})
    update(FindMenuCommandAction(boardMenu, command), kMenuBoard, command);
  update(FindCommandAction(bar, kCmdSkipCurrentMove), kMenuMain, kCmdSkipCurrentMove);
}

QString MenuCommandText(int menuId, int commandId, int languageId) {
  const std::vector<TMenuNode>* table = MenuTable(menuId);
  const TMenuNode* node = table != nullptr ? FindNode(*table, commandId) : nullptr;
  return node != nullptr ? NodeText(*node, languageId) : QString();
}

TLanguageSwitchResult ApplyUILanguage(TUILanguageState& state, int languageId, const TLanguageSwitchTargets& targets,
                                      const TWindowMenus& menus, bool manualEngineControl) {
  if (menus.bar != nullptr) CheckLanguageItem(menus.bar, languageId);
  const TLanguageSwitchResult result = ApplyUILanguage(state, languageId, targets);
  if (!result.m_bRewriteMenus) return result;
  if (menus.bar != nullptr) ApplyMenuLanguage(menus.bar, languageId);
  ApplyPopupMenuLanguage(menus.tray, kMenuTray, languageId);
  ApplyPopupMenuLanguage(menus.board, kMenuBoard, languageId);
  ApplyPopupMenuLanguage(menus.variant, kMenuVariant, languageId);
  ApplyPopupMenuLanguage(menus.moveComment, kMenuMoveComment, languageId);
  ApplyPopupMenuLanguage(menus.descriptionLink, kMenuDescriptionLink, languageId);
  SetManualEngineControlItems(menus.bar, menus.board, manualEngineControl, languageId);
  return result;
}
