// Turns a pasted picture (QImage) into the recognizer's plain image and runs
// the diagram recognition on it.
#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "app/core/diagram_recognition.h"

// Copies the picture's pixels into a DiagramImage (opaque RGB, rows top to
// bottom). A picture with transparency is laid on white first. Refuses
// before copying anything when the picture is too large for the recognizer.
// Returns kNone and fills out, or the refusal.
DiagramRefusal DiagramImageFromQImage(const QImage& picture, DiagramImage& out) noexcept;

struct DiagramPasteResult {
  std::optional<DiagramBoard> board;  // the recognized squares, when recognized
  QString refusal;                    // the message to show otherwise
};

// The entry of the paste command: recognizes the position in a pasted
// picture, or gives the text that tells the user why not (current language).
// Never throws.
DiagramPasteResult RecognizeDiagramPicture(const QImage& picture) noexcept;
