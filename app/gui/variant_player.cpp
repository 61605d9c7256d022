#include "app/gui/variant_player.h"

#include "app/core/view_state.h"
#include "engine/search/user_prompt.h"
#include "problems/problem.h"

VariantPlayer::VariantPlayer(QObject* parent) : QObject(parent) {
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, &VariantPlayer::OnTimer);
}

VariantPlayer::~VariantPlayer() {
  m_timer.stop();
  if (m_pAnimation != nullptr) {
    m_pAnimation.reset();
    EndVariantPresentation();
  }
}

void VariantPlayer::ShowVariantNameField(TVariantFieldMode mode) {
  if (m_fnShowField) m_fnShowField(mode);
}

bool VariantPlayer::PresentMainVariant() { return Begin(nullptr); }

bool VariantPlayer::PresentVariant(const TVariant& variant) { return Begin(&variant); }

bool VariantPlayer::Begin(const TVariant* variant) {
  if (m_pAnimation != nullptr) return false;
  try {
    TVariant chosen;
    if (variant != nullptr) {
      chosen = *variant;
    } else {
      const auto problem = CurrentProblem();
      const TVariant* main = problem != nullptr ? problem->GetMainVariant() : nullptr;
      if (main == nullptr) return false;
      chosen = *main;
    }
    if (!BeginVariantPresentation()) return false;
    const bool regression = m_fnRegressionTest && m_fnRegressionTest();
    m_pAnimation = std::make_unique<TVariantAnimation>(VariantAnimationDelayMs(regression));
    if (!m_pAnimation->Start(chosen, true)) {
      m_pAnimation.reset();
      EndVariantPresentation();
      return false;
    }
    m_timer.start(0);
    return true;
  } catch (...) {
    LogCaughtError("Starting a variant presentation");
    if (m_pAnimation != nullptr) {
      m_pAnimation.reset();
      EndVariantPresentation();
    }
    return false;
  }
}

void VariantPlayer::StepNow() {
  if (m_pAnimation == nullptr) return;
  m_timer.stop();
  OnTimer();
}

void VariantPlayer::OnTimer() {
  if (m_pAnimation == nullptr) return;
  int delay = -1;
  try {
    delay = m_pAnimation->Step();
  } catch (...) {
    LogCaughtError("Animating a variant");
  }
  if (delay >= 0) {
    m_timer.start(delay);
    return;
  }
  End();
}

void VariantPlayer::End() {
  m_timer.stop();
  const bool success = m_pAnimation != nullptr && m_pAnimation->Succeeded();
  m_pAnimation.reset();
  try {
    EndVariantPresentation();
  } catch (...) {
    LogCaughtError("Ending a variant presentation");
  }
  emit presentationFinished(success);
}
