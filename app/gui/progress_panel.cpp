#include "app/gui/progress_panel.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/core/progress_receiver.h"
#include "app/core/view_state.h"
#include "engine/search/user_prompt.h"

namespace {

// 0x00BBGGRR to a colour.
QColor ColourOf(uint32_t value) { return QColor(value & 0xFF, value >> 8 & 0xFF, value >> 16 & 0xFF); }

const QColor kPanelBackground(240, 240, 240);
const QColor kYellow = ColourOf(0x00FFFF);
const QColor kGrey = ColourOf(0x808080);
const QColor kGreen = ColourOf(0x008000);

// Items placed left to right, wrapping to a new row when the next one does
// not fit the width; nothing is placed below the panel.
class TRowLayout {
 public:
  TRowLayout(int width, int height, int rowHeight) : m_nWidth(width), m_nHeight(height), m_nRow(rowHeight) {}
  // The place of an item of this width; false once it would fall below the panel.
  bool Place(int width, QRect* rect) {
    if (m_nX > 0 && m_nX + width > m_nWidth) NewRow();
    if (m_nY + m_nRow > m_nHeight) return false;
    *rect = QRect(m_nX, m_nY, width, m_nRow);
    m_nX += width;
    return true;
  }
  void Skip(int pixels) { m_nX += pixels; }
  void NewRow() {
    m_nX = 0;
    m_nY += m_nRow;
  }
  void MoveTo(int x, int y) {
    m_nX = x;
    m_nY = y;
  }
  int RowHeight() const { return m_nRow; }
  void SetRowHeight(int height) { m_nRow = height; }

 private:
  int m_nWidth, m_nHeight, m_nRow;
  int m_nX = 0, m_nY = 0;
};

}  // namespace

ProgressPanel::ProgressPanel(QWidget* parent) : QWidget(parent) {
  setGeometry(DefaultGeometry());
  m_timer.setInterval(kRepaintIntervalMs);
  connect(&m_timer, &QTimer::timeout, this, [this] { PollRepaint(); });
  m_timer.start();
}

void ProgressPanel::PollRepaint() {
  try {
    SetProgressCurrentProblem(ViewState().currentId);
    if (ViewState().statusText != m_shownViewStatus) {
      m_shownViewStatus = ViewState().statusText;
      SetProgressStatusText(m_shownViewStatus);
    }
    if (TakeWindowRepaintRequest()) {
      TakePanelRepaintRequest();
      (parentWidget() != nullptr ? parentWidget() : this)->update();
      update();
    } else if (TakePanelRepaintRequest()) {
      update();
    }
    if (m_clock != nullptr) m_clock->Refresh();
  } catch (...) {
    LogCaughtError("Progress panel refresh failed");
  }
}

bool ProgressPanel::HitTest(const QPoint& parentPoint) {
  const bool inside = geometry().contains(parentPoint);
  ApplyClick(inside, parentPoint - geometry().topLeft());
  return inside;
}

std::optional<ProgressLineMove> ProgressPanel::EntryAt(const QPoint& point) const {
  std::optional<ProgressLineMove> found;
  VisitProgressLineMoves([&](std::vector<ProgressLineMove>& line) {
    for (const ProgressLineMove& entry : line) {
      const TEntryRect rect = EntryRect(entry);
      if (rect.width > 0 && rect.Contains(point.x(), point.y())) {
        found = entry;
        return;
      }
    }
  });
  return found;
}

void ProgressPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ApplyClick(true, event->position().toPoint());
  event->accept();
}

void ProgressPanel::ApplyClick(bool inside, const QPoint& point) {
  try {
    if (ApplyProgressPanelClick(inside, inside && m_passRect.contains(point), point.x(), point.y())) {
      if (parentWidget() != nullptr) parentWidget()->update();
      update();
    }
  } catch (...) {
    LogCaughtError("Progress panel click failed");
  }
}

void ProgressPanel::paintEvent(QPaintEvent* /*event*/) {
  try {
    QPainter painter(this);
    painter.fillRect(rect(), kPanelBackground);
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(false);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    QStringList texts;
    QRect passRect;
    PaintUnderPanelLocks([&](TProgressPanelState& state, std::vector<ProgressLineMove>& line) {
      painter.setPen(Qt::black);
      if (state.statusMode) {
        const QString status = QString::fromStdString(state.statusText);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, status);
        texts << status;
        return;
      }
      TRowLayout rows(width(), height(), metrics.boundingRect("|ILE|").height());
      auto drawItem = [&](const QString& text, const QColor& colour, const QColor* background, QRect* drawn) {
        QRect box;
        if (!rows.Place(metrics.horizontalAdvance(text), &box)) return false;
        if (background != nullptr) painter.fillRect(box, *background);
        painter.setPen(colour);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        texts << text;
        if (drawn != nullptr) *drawn = box;
        return true;
      };
      if (!state.progressText.empty()) {
        const QString progress = QString::fromStdString(state.progressText) + "... ";
        const QRect needed = metrics.boundingRect(rect(), Qt::TextWordWrap, progress);
        painter.setPen(Qt::black);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, progress);
        texts << progress;
        if (needed.height() <= rows.RowHeight())
          rows.MoveTo(metrics.horizontalAdvance(progress), 0);
        else
          rows.MoveTo(0, needed.height());
      }
      const QColor* passBackground = state.heuristicsDetail ? &kYellow : nullptr;
      if (!drawItem(QString::fromStdString(PassItemText(state)), Qt::black, passBackground, &passRect)) return;
      if (!drawItem(QString::fromStdString(MemoryItemText(state)), kGrey, nullptr, nullptr)) return;
      if (state.heuristicsDetail) {
        for (const THeuristicDetailItem& item : state.heuristicItems) {
          rows.Skip(5);
          if (!drawItem(QString::fromStdString(item.text), ColourOf(item.colour), nullptr, nullptr)) return;
        }
      }
      rows.SetRowHeight(std::max(12, metrics.height() + 1));
      for (size_t i = 0; i < line.size(); ++i) {
        SetEntryRect(line[i], TEntryRect());
        rows.Skip(4);
        if (i % 2 == 0 && !drawItem(QString::fromStdString(LineLabelText(line[i], state.numberLabels)) + " ",
                                    Qt::black, nullptr, nullptr))
          return;
        QRect box;
        const QColor* background = static_cast<int>(i) == state.selected ? &kYellow : nullptr;
        if (!drawItem(QString::fromStdString(line[i].m_sText), Qt::black, background, &box)) return;
        SetEntryRect(line[i], {box.x(), box.y(), box.width(), box.height()});
      }
      if (state.defenceSearch) return;
      rows.Skip(5);
      if (!drawItem(QString::fromStdString(PercentText(state.percent)), kGreen, nullptr, nullptr)) return;
      rows.Skip(5);
      drawItem(QString::number(state.nodes), Qt::black, nullptr, nullptr);
    });
    m_paintedTexts = texts;
    m_passRect = passRect;
  } catch (...) {
    LogCaughtError("Progress panel painting failed");
  }
}

SolvingClock::SolvingClock(QWidget* parent) : QWidget(parent) {
  setGeometry(DefaultGeometry());
  hide();
}

void SolvingClock::SetClockTimer(int32_t solveId, bool on) {
  if (on) {
    if (m_timers.count(solveId) == 0) {
      auto timer = std::make_unique<QTimer>();
      timer->setInterval(1000);
      connect(timer.get(), &QTimer::timeout, this, [this, solveId] { OnClockTimer(solveId); });
      timer->start();
      m_timers[solveId] = std::move(timer);
    }
  } else {
    m_timers.erase(solveId);
  }
  Refresh();
}

void SolvingClock::OnClockTimer(int32_t solveId) {
  try {
    TickSolvingClock(solveId);
    if (solveId == ViewState().currentId) update();
  } catch (...) {
    LogCaughtError("Clock tick failed");
  }
}

void SolvingClock::Refresh() {
  setVisible(IsRunning(ViewState().currentId));
  update();
}

QString SolvingClock::Text() const {
  return QString::fromStdString(FormatClockText(SolvingClockSeconds(ViewState().currentId)));
}

void SolvingClock::paintEvent(QPaintEvent* /*event*/) {
  try {
    QPainter painter(this);
    painter.fillRect(rect(), kPanelBackground);
    painter.setPen(kGrey);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QString text = Text();
    if (text.isEmpty()) return;
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRect box(0, 0, width(), height());
    const QRect textRect = box.translated((width() - 59) / 2, (height() - 35) / 2 + 11);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);
  } catch (...) {
    LogCaughtError("Clock painting failed");
  }
}

void PaintFirstMoveList(QPainter& painter, int x, int y, const TFirstMoveList& list) {
  painter.fillRect(QRect(QPoint(x - 15, y), QPoint(x + 170, y + 333)), kPanelBackground);
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  for (const TFirstMoveCell& cell : LayOutFirstMoveList(list, x, y)) {
    painter.setPen(ColourOf(cell.colour));
    painter.drawText(QRect(cell.x, cell.y, 49, 14), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(cell.text));
  }
}

TProgressWidgets InstallProgressPanel(QWidget* client) {
  TProgressWidgets widgets;
  widgets.panel = new ProgressPanel(client);
  widgets.clock = new SolvingClock(client);
  widgets.panel->SetClock(widgets.clock);
  widgets.panel->show();
  InstallProgressReceiver();
  return widgets;
}
