#include "features/home/presentation/pages/splash_steps.h"

#include <array>

namespace {
std::array<std::optional<SplashSteps::Step>, SplashSteps::kCount> &registry() {
    static std::array<std::optional<SplashSteps::Step>, SplashSteps::kCount> steps;
    return steps;
}
} // namespace

void SplashSteps::registerStep(int index, QString name, Action action) {
    if (index < 0 || index >= kCount)
        return;
    registry()[size_t(index)] = Step{std::move(name), std::move(action)};
}

std::optional<SplashSteps::Step> SplashSteps::step(int index) {
    if (index < 0 || index >= kCount)
        return std::nullopt;
    return registry()[size_t(index)];
}

void SplashSteps::clear() {
    for (auto &s : registry())
        s.reset();
}
