#include "app/gui/window_utils.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QThread>
#include <QToolTip>
#include <QWidget>

#include "engine/position/chess_types.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "platform/text.h"

namespace {

constexpr int kToolTipMilliseconds = 32000;
constexpr int kToolTipMaxWidth = 750;

std::string LanguageText(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian) {
  return platform::WideToUtf8(SelectLanguageText(polish, english, ukrainian));
}

void FillRuns(QPainter& painter, const std::vector<TPixelRun>& runs, const QColor& colour) {
  for (const TPixelRun& run : runs) {
    const int left = std::min(run.x1, run.x2), right = std::max(run.x1, run.x2);
    const int top = std::min(run.y1, run.y2), bottom = std::max(run.y1, run.y2);
    painter.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), colour);
  }
}

// Shows its text while the mouse rests over one area of the watched widget.
class TAreaToolTip : public QObject {
 public:
  TAreaToolTip(QWidget* parent, const TShellRect& rect, const QString& text)
      : QObject(parent), m_pWidget(parent), m_Rect(rect), m_sText(text) {
    parent->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_pWidget || event->type() != QEvent::ToolTip) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    if (!m_Rect.Contains(help->pos().x(), help->pos().y())) return false;
    const QRect area(QPoint(m_Rect.left, m_Rect.top), QPoint(m_Rect.right, m_Rect.bottom));
    QToolTip::showText(help->globalPos(), m_sText, m_pWidget, area, kToolTipMilliseconds);
    return true;
  }

 private:
  QWidget* m_pWidget;
  TShellRect m_Rect;
  QString m_sText;
};

}  // namespace

void DrawDashedFrame(QPainter& painter, const TShellRect& rect, const QColor& first, const QColor& second) {
  const TDashedFrame frame = ComputeDashedFrame(rect);
  painter.save();
  FillRuns(painter, frame.first, first);
  FillRuns(painter, frame.second, second);
  painter.restore();
}

QObject* CreateToolTip(QWidget* parent, const TShellRect& rect, const QString& text, QWidget* control) {
  if (control != nullptr) {
    // As rich text the tip wraps; the table holds it to at most 750 pixels.
    const int width = std::min(QFontMetrics(QToolTip::font()).horizontalAdvance(text) + 8, kToolTipMaxWidth);
    control->setToolTip(QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
                            .arg(width)
                            .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    control->setToolTipDuration(kToolTipMilliseconds);
    return control;
  }
  if (parent == nullptr) return nullptr;
  return new TAreaToolTip(parent, rect, text);
}

QColor LightSquareColour() { return QColor(240, 217, 181); }
QColor DarkSquareColour() { return QColor(181, 136, 99); }

bool LoadBoardBitmaps(TBoardBitmaps& bitmaps) {
  // Glyph offsets from U+2654 (white king) for the piece kinds; the black
  // pieces follow six places later.
  struct TPieceGlyph {
    FigureCode kind;
    int offset;
  };
  static const TPieceGlyph kGlyphs[] = {{WHITE_KING, 0},   {WHITE_QUEEN, 1},  {WHITE_ROOK, 2},
                                        {WHITE_BISHOP, 3}, {WHITE_KNIGHT, 4}, {WHITE_PAWN, 5}};
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(42);
  const QFontMetrics metrics(font);
  bool complete = true;
  bitmaps.light.clear();
  bitmaps.dark.clear();
  for (const bool light : {true, false}) {
    auto& images = light ? bitmaps.light : bitmaps.dark;
    QImage empty(kPieceImageSize, kPieceImageSize, QImage::Format_RGB32);
    empty.fill(light ? LightSquareColour() : DarkSquareColour());
    images[0] = empty;
    for (const TPieceGlyph& glyph : kGlyphs) {
      const char32_t outline = U'\u2654' + glyph.offset;
      const char32_t solid = U'\u265A' + glyph.offset;
      if (!metrics.inFontUcs4(outline) || !metrics.inFontUcs4(solid)) complete = false;
      for (const bool white : {true, false}) {
        QImage image = empty;
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        const QRect area(0, 0, kPieceImageSize, kPieceImageSize);
        const QString solidText = QString::fromUcs4(&solid, 1);
        // A white piece is the solid shape filled white under the outline.
        painter.setPen(white ? Qt::white : Qt::black);
        painter.drawText(area, Qt::AlignCenter, solidText);
        if (white) {
          painter.setPen(Qt::black);
          painter.drawText(area, Qt::AlignCenter, QString::fromUcs4(&outline, 1));
        }
        painter.end();
        // Black codes: the colour bit 0x40 becomes 0x80.
        images[white ? glyph.kind : static_cast<uint8_t>((glyph.kind & ~0x40) | 0x80)] = image;
      }
    }
  }
  return complete;
}

void FitMainWindow(QWidget* window, int extraHeight) {
  if (window == nullptr) return;
  const QPoint place = window->pos();
  window->resize(kMainWindowWidth, kMainWindowHeight + std::max(0, extraHeight));
  window->move(place);
  window->update();
}

std::string ReadClipboardText() {
  const std::string caption = LanguageText(L"Informacja", L"Information", L"\u0406\u043d\u0444\u043e\u0440\u043c\u0430\u0446\u0456\u044f");
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) {
    ShowUserMessage(TPromptKind::Information, caption,
                    LanguageText(L"Operacja nie powiod\u0142a si\u0119", L"Operation failed",
                                 L"\u041d\u0435 \u0432\u0434\u0430\u043b\u043e\u0441\u044f \u0432\u0438\u043a\u043e\u043d\u0430\u0442\u0438 "
                                 L"\u043e\u043f\u0435\u0440\u0430\u0446\u0456\u044e \u0437 \u0431\u0443\u0444\u0435\u0440\u043e\u043c "
                                 L"\u043e\u0431\u043c\u0456\u043d\u0443"));
    return std::string();
  }
  const QMimeData* data = clipboard->mimeData();
  if (data == nullptr || !data->hasText()) {
    ShowUserMessage(TPromptKind::Information, caption,
                    LanguageText(L"Brak danych tekstowych w schowku", L"No text data in clipboard",
                                 L"\u0423 \u0431\u0443\u0444\u0435\u0440\u0456 \u043e\u0431\u043c\u0456\u043d\u0443 "
                                 L"\u043d\u0435\u043c\u0430\u0454 \u0442\u0435\u043a\u0441\u0442\u043e\u0432\u0438\u0445 "
                                 L"\u0434\u0430\u043d\u0438\u0445"));
    return std::string();
  }
  return data->text().toStdString();
}

void ShowNarrowError(QWidget* /*owner: the message interface picks the window*/, const std::string& text) {
  ShowUserMessage(TPromptKind::Warning, LanguageText(L"B\u0142\u0105d", L"Error", L"\u041f\u043e\u043c\u0438\u043b\u043a\u0430"),
                  text);
}

void PumpWindowMessages() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr || QThread::currentThread() != application->thread()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}
