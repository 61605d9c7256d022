// The timed presentation of a variant on the board ("Animate main variant",
// "Animate variant..."): a single-shot timer on the GUI thread drives the
// step machine of app/core/variant_play.h, so the window stays responsive
// between the half-steps and no other thread touches the board or the
// widgets. The player is also the window's TVariantHost: it starts
// presentations for the variant commands and hands the variant-name combo
// box to the hooks the window installs.
//
// The window keeps one VariantPlayer for its life and calls
// RunVariantCommand(id, player) for 270, 271, 274..280 and 1900..1999.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/core/variant_play.h"

class VariantPlayer : public QObject, public TVariantHost {
  Q_OBJECT

 public:
  explicit VariantPlayer(QObject* parent = nullptr);
  // A running presentation ends with the player.
  ~VariantPlayer() override;

  // Starts the presentation of the current problem's main variant (no
  // guard) or of a given variant: the state becomes 1, the whole variant is
  // checked at once, then the moves follow one by one. False when nothing
  // starts (one runs already, no problem or main variant, an invalid move).
  bool PresentMainVariant();
  bool PresentVariant(const TVariant& variant);
  bool IsPresenting() const { return m_pAnimation != nullptr; }
  // Runs the next half-step now instead of waiting for the timer.
  void StepNow();
  // Waits between half-steps: 800 ms, 100 ms while the probe says a
  // regression test runs (none: never).
  void SetRegressionTestProbe(std::function<bool()> probe) { m_fnRegressionTest = std::move(probe); }
  // Opens the window's variant-name combo box in a mode (the in-place
  // editors' ShowVariantNameField). None installed: nothing is shown.
  void SetNameFieldHook(std::function<void(TVariantFieldMode)> show) { m_fnShowField = std::move(show); }

  // TVariantHost
  void ShowVariantNameField(TVariantFieldMode mode) override;
  bool AnimateVariant(const TVariant& variant) override { return PresentVariant(variant); }
  bool AnimateMainVariant() override { return PresentMainVariant(); }

 signals:
  // The presentation ended (end of the variant, stop request, another
  // problem shown); false after an invalid move or an error.
  void presentationFinished(bool success);

 private slots:
  void OnTimer();

 private:
  bool Begin(const TVariant* variant);
  void End();

  QTimer m_timer;
  std::unique_ptr<TVariantAnimation> m_pAnimation;
  std::function<bool()> m_fnRegressionTest;
  std::function<void(TVariantFieldMode)> m_fnShowField;
};
