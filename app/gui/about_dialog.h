// The About box: a fixed-size window with the program's picture on the left
// and the About text in a column on the right (title, version and build,
// the web site, the contact, the note on the Ukrainian language and the
// credit of the library that validated the engine's threads). Every web
// address in the text is drawn as a blue underlined link and opens in the
// browser when clicked (through OpenLinkAddress of problems/links.h, so
// only checked http/https addresses); the picture carries its own credit
// line with a link. Escape closes the window; each call opens another one.
// GUI thread only.
#pragma once

#include <QRect>
#include <QWidget>
#include <string>
#include <vector>

// ---- the text (no Qt) ----

// "7.3.4".
std::string GetVersionString();
// The whole About text in the language.
std::string GetAboutText(int languageId);
// Pieces of the text that alternate plain text and addresses: an address
// begins with "http://" or "https://" (any case) and ends before the first
// blank or line feed after it, or at the end of the text.
std::vector<std::string> SplitTextAtLinks(const std::string& text);
// Whether a piece is an address.
bool IsLinkPiece(const std::string& piece);

// The caption "About" in the language.
std::string AboutCaption(int languageId);

// The picture's credit: "Image by " and the author, and its address.
inline constexpr const char* kAboutCreditPrefix = "Image by ";

struct TAboutLink {
  QRect rect;
  std::string address;
};

class AboutWindow : public QWidget {
  Q_OBJECT

 public:
  explicit AboutWindow(QWidget* owner);

  // The links of the last paint (the text's addresses) and the credit's.
  const std::vector<TAboutLink>& Links() const { return m_links; }
  const TAboutLink& CreditLink() const { return m_credit; }
  // Lays the text out as painting does (painting calls it too).
  void LayoutLinks();
  // Whether the cursor was last found over a link.
  bool CursorOverLink() const { return m_bOverLink; }
  // Opens the link under the point (the first text link, else the credit).
  void OpenLinkAt(QPoint point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool IsOverLink(QPoint point) const;

  std::vector<TAboutLink> m_links;
  TAboutLink m_credit;
  bool m_bOverLink = false;
  int m_nOpening = 0;
};

// Opens a new About window owned by `owner` and returns it; when none can be
// made, the text is shown in a message box ("About") and null is returned.
AboutWindow* ShowAboutWindow(QWidget* owner);
// The text in a message box.
void ShowAboutMessageBox();
