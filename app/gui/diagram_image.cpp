#include "app/gui/diagram_image.h"

#include <QPainter>
#include <cstring>
#include <exception>

DiagramRefusal DiagramImageFromQImage(const QImage& picture, DiagramImage& out) noexcept {
  out = DiagramImage{};
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return DiagramRefusal::kEmptyImage;
  if (picture.width() > kMaxDiagramSide || picture.height() > kMaxDiagramSide) return DiagramRefusal::kTooLarge;
  if (picture.format() == QImage::Format_Invalid) return DiagramRefusal::kUnsupported;
  try {
    QImage rgb;
    if (picture.hasAlphaChannel()) {
      rgb = QImage(picture.size(), QImage::Format_RGB32);
      if (rgb.isNull()) return DiagramRefusal::kOutOfMemory;
      rgb.fill(Qt::white);
      QPainter painter(&rgb);
      painter.drawImage(0, 0, picture);
    } else {
      rgb = picture.convertToFormat(QImage::Format_RGB32);
    }
    if (rgb.isNull() || rgb.format() != QImage::Format_RGB32) return DiagramRefusal::kUnsupported;
    const int width = rgb.width();
    const int height = rgb.height();
    out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
      const uchar* line = rgb.constScanLine(y);
      std::memcpy(out.pixels.data() + static_cast<size_t>(y) * width, line, static_cast<size_t>(width) * 4);
    }
    out.width = width;
    out.height = height;
  } catch (const std::bad_alloc&) {
    out = DiagramImage{};
    return DiagramRefusal::kOutOfMemory;
  } catch (const std::exception&) {
    out = DiagramImage{};
    return DiagramRefusal::kUnsupported;
  }
  return DiagramRefusal::kNone;
}

DiagramPasteResult RecognizeDiagramPicture(const QImage& picture) noexcept {
  DiagramPasteResult result;
  try {
    DiagramImage image;
    DiagramRefusal refusal = DiagramImageFromQImage(picture, image);
    if (refusal == DiagramRefusal::kNone) {
      const DiagramRecognition recognition = RecognizeDiagramImage(image);
      if (recognition.Recognized()) {
        result.board = recognition.board;
        return result;
      }
      refusal = recognition.refusal;
    }
    result.refusal = QString::fromStdWString(DiagramRefusalText(refusal));
  } catch (...) {
    result.board.reset();
    result.refusal = QString::fromStdWString(DiagramRefusalText(DiagramRefusal::kNoBoard));
  }
  return result;
}
