#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The actions of the splash screen's three load steps. Each feature that loads data at start plugs its
// action in here (by the step's index) where its state object is registered; the splash runs the steps
// in index order and treats a step that nobody registered as a failed one.
class SplashSteps {
public:
    enum Index { regions = 0, companies = 1, profile = 2 };
    static constexpr int kCount = 3;

    using Action = std::function<QCoro::Task<>()>;
    struct Step {
        QString name; // for diagnostics, such as "CompaniesProvider.loadInitialData"
        Action action;
    };

    // Replaces whatever the index held.
    static void registerStep(int index, QString name, Action action);
    static std::optional<Step> step(int index);
    static void clear();
};
