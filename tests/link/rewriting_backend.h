// A fault planted in a line backend: every run of steps rewritten before
// the lean backend drives it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "link/lean_tty_backend.h"
#include "link/link.h"

namespace orv::testing {

class RewritingBackend final : public link::LineBackend {
 public:
  using Rewrite = std::function<std::vector<link::LineStep>(std::span<const link::LineStep>)>;
  RewritingBackend(std::unique_ptr<link::LineBackend> inner, Rewrite rewrite)
      : inner_(std::move(inner)), rewrite_(std::move(rewrite)) {}
  void Run(std::span<const link::LineStep> steps, std::vector<int>& samples) override {
    inner_->Run(rewrite_(steps), samples);
  }
  void Flush() override { inner_->Flush(); }
  void Poll() override { inner_->Poll(); }
  int ReadLoopBack() override { return inner_->ReadLoopBack(); }
  void LinesHeldStill() override { inner_->LinesHeldStill(); }
  std::optional<link::CallSpan> LastRise() const override { return inner_->LastRise(); }

 private:
  std::unique_ptr<link::LineBackend> inner_;
  Rewrite rewrite_;
};

// The lean backend behind `rewrite`, as a port's backend factory;
// `settle_ns` replaces the chosen status settle time when given.
inline link::Link::PortBackendFactory Planted(RewritingBackend::Rewrite rewrite,
                                              std::optional<std::uint64_t> settle_ns = {}) {
  return
      [rewrite, settle_ns](link::LinkState& state, platform::TickCounter& clock,
                           const link::PortLineMode& chosen) -> std::unique_ptr<link::LineBackend> {
        return std::make_unique<RewritingBackend>(
            std::make_unique<link::LeanTtyBackend>(state, clock,
                                                   settle_ns.value_or(chosen.status_settle_ns)),
            rewrite);
      };
}

}  // namespace orv::testing
