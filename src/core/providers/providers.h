#pragma once

#include "core/providers/change_notifier.h"

#include <QList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>

// The registry of the shared state objects, looked up by type. Objects registered with a factory are
// created on first use and owned by the registry; an object handed in ready-made stays its owner's.
class Providers {
public:
    Providers();
    ~Providers();
    Providers(const Providers &) = delete;
    Providers &operator=(const Providers &) = delete;

    // The registry of the run (the one start-up made).
    static Providers &current();
    static bool exists();

    template <typename T>
    void registerLazy(std::function<std::unique_ptr<T>()> factory = [] { return std::make_unique<T>(); }) {
        Entry e{std::type_index(typeid(T)), nullptr, nullptr,
                [factory] { return std::unique_ptr<ChangeNotifier>(factory()); }};
        m_entries.append(std::move(e));
    }

    template <typename T> void registerValue(T *instance) {
        m_entries.append(Entry{std::type_index(typeid(T)), instance, nullptr, {}});
    }

    template <typename T> static T &of() {
        return static_cast<T &>(current().lookup(std::type_index(typeid(T))));
    }

    // The types in the order of registration.
    QList<std::type_index> registrationOrder() const;
    bool isCreated(std::type_index type) const;

private:
    struct Entry {
        std::type_index type;
        ChangeNotifier *borrowed;
        std::shared_ptr<ChangeNotifier> owned;
        std::function<std::unique_ptr<ChangeNotifier>()> factory;
    };
    ChangeNotifier &lookup(std::type_index type);

    QList<Entry> m_entries;
};
