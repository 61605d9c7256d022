#include "app/gui/about_dialog.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cctype>

#include "app/core/ui_language.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "problems/links.h"

namespace {

constexpr const char* kProductName = "Problemy Szachowe";
constexpr int kVersion[3] = {7, 3, 4};
constexpr int kRevision = 983;
constexpr int kBitness = 64;
constexpr const char* kMinimumSystem = "Linux";
constexpr const char* kValidationLibrary = "ThreadSanitizer";
constexpr const char* kValidationLibraryPage = "https://clang.llvm.org/docs/ThreadSanitizer.html";
constexpr const char* kPictureAuthor = "the Problemy Szachowe project";

constexpr int kWindowWidth = 660;
constexpr int kWindowHeight = 520;
constexpr int kPictureWidth = 332;
constexpr int kPictureHeight = 480;
const QRect kTextColumn(QPoint(340, 10), QPoint(644, 518));  // (340, 10)-(645, 519), right and bottom excluded
constexpr QPoint kCreditOrigin(150, 450);

const QColor kBackground(173, 216, 230);
const QColor kTextColour(96, 96, 255);
const QColor kLinkColour(0, 0, 255);

std::string Upper(const std::string& text) {
  std::string upper = text;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return upper;
}

QFont CreditFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(16);
  font.setItalic(true);
  return font;
}

// The program's picture, drawn by the program: a sky, a board in
// perspective-free diagram form and a king standing on it.
void PaintPicture(QPainter& painter) {
  const QRect area(0, 0, kPictureWidth, kPictureHeight);
  QLinearGradient sky(area.topLeft(), area.bottomLeft());
  sky.setColorAt(0.0, QColor(40, 52, 92));
  sky.setColorAt(1.0, QColor(120, 150, 200));
  painter.fillRect(area, sky);
  const int square = 30;
  const QPoint board(46, 150);
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 0; file < 8; ++file)
      painter.fillRect(board.x() + file * square, board.y() + rank * square, square, square,
                       (rank + file) % 2 == 0 ? QColor(240, 217, 181) : QColor(181, 136, 99));
  QFont glyphs(QStringLiteral("DejaVu Sans"));
  glyphs.setPixelSize(26);
  painter.setFont(glyphs);
  painter.setPen(Qt::black);
  const QString king = QString(QChar(0x265A));
  const QString queen = QString(QChar(0x2655));
  painter.drawText(QRect(board.x() + 4 * square, board.y() + 0 * square, square, square), Qt::AlignCenter, king);
  painter.drawText(QRect(board.x() + 3 * square, board.y() + 2 * square, square, square), Qt::AlignCenter, queen);
  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(40);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(QColor(255, 255, 255));
  painter.drawText(QRect(0, 60, kPictureWidth, 60), Qt::AlignCenter, QString::fromLatin1(kProductName));
}

}  // namespace

std::string GetVersionString() {
  return std::to_string(kVersion[0]) + "." + std::to_string(kVersion[1]) + "." + std::to_string(kVersion[2]);
}

std::string AboutCaption(int languageId) {
  return SelectLanguageText(languageId, "O programie", "About", "Про програму");
}

std::string GetAboutText(int languageId) {
  std::string text = std::string(kProductName) + "\n";
  text += "Ver. " + GetVersionString() + " rev. " + std::to_string(kRevision) + " " + std::to_string(kBitness) +
          "bit for (at least) " + kMinimumSystem + " (" + __DATE__ + " " + __TIME__ + ")\n\n";
  // The program has no web site or contact address of its own.
  text += SelectLanguageText(
      languageId,
      "Od wersji 3.0 dodane zostało wsparcie dla języka ukraińskiego - jest to symboliczny gest solidarności w "
      "niezwykle trudnych czasach dla narodu ukraińskiego.",
      "From version 3.0, support for the Ukrainian language has been added - it is a symbolic gesture of "
      "solidarity in extremely difficult times for the Ukrainian people.",
      "З версії 3.0 додана підтримка української мови - це символічний жест солідарності у надзвичайно важкі для "
      "українського народу часи.");
  text += "\n\n";
  text += SelectLanguageText(languageId, "Niezawodność silnika dodatkowo zweryfikowana przy pomocy",
                             "Engine robustness validated with", "Міцність двигуна підтверджена");
  text += std::string(" ") + kValidationLibrary + "\n" + kValidationLibraryPage;
  return text;
}

bool IsLinkPiece(const std::string& piece) {
  const std::string upper = Upper(piece);
  return upper.rfind("HTTPS://", 0) == 0 || upper.rfind("HTTP://", 0) == 0;
}

std::vector<std::string> SplitTextAtLinks(const std::string& text) {
  const std::string upper = Upper(text);
  const auto nextStart = [&upper](size_t from) {
    return std::min(upper.find("HTTPS://", from), upper.find("HTTP://", from));
  };
  std::vector<std::string> pieces;
  size_t position = 0;
  while (position < text.size()) {
    const size_t start = nextStart(position);
    size_t end;
    if (start == position) {
      end = text.find_first_of(" \n", position);
      if (end == std::string::npos) end = text.size();
    } else {
      end = start == std::string::npos ? text.size() : start;
    }
    pieces.push_back(text.substr(position, end - position));
    position = end;
  }
  return pieces;
}

AboutWindow::AboutWindow(QWidget* owner) : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                              Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(AboutCaption(LanguageId.load())));
  setFixedSize(kWindowWidth, kWindowHeight);
  setMouseTracking(true);
  m_links.reserve(16);
  LayoutLinks();
}

void AboutWindow::LayoutLinks() {
  const QFontMetrics metrics(font());
  const int width = kTextColumn.width();
  const int lineHeight = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, QStringLiteral("I")).height();
  m_links.clear();
  int offset = 0;
  for (const std::string& piece : SplitTextAtLinks(GetAboutText(LanguageId.load()))) {
    const QString text = QString::fromStdString(piece);
    const QRect measured = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text);
    const int top = kTextColumn.top() + offset;
    const QRect rect(QPoint(kTextColumn.left(), top),
                     QPoint(std::min(kTextColumn.right(), kTextColumn.left() + measured.width()), top + measured.height()));
    if (IsLinkPiece(piece)) m_links.push_back({rect, piece});
    offset += measured.height() - lineHeight;
  }
  const QFontMetrics creditMetrics(CreditFont());
  const QString prefix = QString::fromLatin1(kAboutCreditPrefix);
  const QString whole = prefix + QString::fromLatin1(kPictureAuthor);
  const int height = creditMetrics.height();
  m_credit.rect = QRect(QPoint(kCreditOrigin.x() + creditMetrics.horizontalAdvance(prefix), kCreditOrigin.y()),
                        QPoint(kCreditOrigin.x() + creditMetrics.horizontalAdvance(whole), kCreditOrigin.y() + height + 1));
  m_credit.address.clear();  // the picture is the program's own: no page to open
}

void AboutWindow::paintEvent(QPaintEvent*) {
  try {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    LayoutLinks();
    painter.setFont(font());
    painter.setPen(kTextColour);
    painter.drawText(kTextColumn, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                     QString::fromStdString(GetAboutText(LanguageId.load())));
    painter.setPen(QPen(kLinkColour, 1));
    for (const TAboutLink& link : m_links) {
      painter.fillRect(link.rect, kBackground);
      painter.drawText(link.rect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                       QString::fromStdString(link.address));
      painter.drawLine(link.rect.left(), link.rect.bottom(), link.rect.right(), link.rect.bottom());
    }
    PaintPicture(painter);
    const QFont creditFont = CreditFont();
    const QFontMetrics creditMetrics(creditFont);
    painter.setFont(creditFont);
    painter.setPen(QColor(255, 255, 255));
    const QString prefix = QString::fromLatin1(kAboutCreditPrefix);
    painter.drawText(kCreditOrigin.x(), kCreditOrigin.y() + creditMetrics.ascent(),
                     prefix + QString::fromLatin1(kPictureAuthor));
    painter.drawLine(m_credit.rect.left(), kCreditOrigin.y() + creditMetrics.height(), m_credit.rect.right(),
                     kCreditOrigin.y() + creditMetrics.height());
  } catch (...) {
    LogCaughtError("About window painting");
  }
}

bool AboutWindow::IsOverLink(QPoint point) const {
  const auto inside = [&point](const QRect& r) {
    // left <= x < right and top <= y <= bottom, with QRect's inclusive right edge
    return point.x() >= r.left() && point.x() <= r.right() && point.y() >= r.top() && point.y() <= r.bottom();
  };
  if (!m_credit.address.empty() && inside(m_credit.rect)) return true;
  return std::any_of(m_links.begin(), m_links.end(), [&](const TAboutLink& link) { return inside(link.rect); });
}

void AboutWindow::mouseMoveEvent(QMouseEvent* event) {
  const bool over = IsOverLink(event->position().toPoint());
  if (over == m_bOverLink) return;
  m_bOverLink = over;
  setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AboutWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) OpenLinkAt(event->position().toPoint());
}

void AboutWindow::OpenLinkAt(QPoint point) {
  if (m_nOpening > 0) return;
  ++m_nOpening;
  try {
    const auto inside = [&point](const QRect& r) { return r.contains(point); };
    const auto link = std::find_if(m_links.begin(), m_links.end(), [&](const TAboutLink& l) { return inside(l.rect); });
    if (link != m_links.end())
      OpenLinkAddress(link->address);
    else if (inside(m_credit.rect) && !m_credit.address.empty())
      OpenLinkAddress(m_credit.address);
  } catch (...) {
    LogCaughtError("About window link");
  }
  --m_nOpening;
}

void AboutWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) close();
}

void ShowAboutMessageBox() {
  const int languageId = LanguageId.load();
  ShowUserMessage(TPromptKind::Information, AboutCaption(languageId), GetAboutText(languageId));
}

AboutWindow* ShowAboutWindow(QWidget* owner) {
  try {
    auto* window = new AboutWindow(owner);
    window->show();
    return window;
  } catch (...) {
    LogCaughtError("About window");
    ShowAboutMessageBox();
    return nullptr;
  }
}
