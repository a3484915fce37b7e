#include "core/providers/providers.h"

namespace {
Providers *g_current = nullptr;
}

Providers::Providers() {
    g_current = this;
}

Providers::~Providers() {
    // Created objects go in the reverse order of their registration.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        it->owned.reset();
    if (g_current == this)
        g_current = nullptr;
}

Providers &Providers::current() {
    if (!g_current)
        throw std::logic_error("no state-object registry exists");
    return *g_current;
}

bool Providers::exists() {
    return g_current != nullptr;
}

QList<std::type_index> Providers::registrationOrder() const {
    QList<std::type_index> order;
    for (const auto &e : m_entries)
        order.append(e.type);
    return order;
}

bool Providers::isCreated(std::type_index type) const {
    for (const auto &e : m_entries) {
        if (e.type == type)
            return e.borrowed || e.owned;
    }
    return false;
}

ChangeNotifier &Providers::lookup(std::type_index type) {
    for (auto &e : m_entries) {
        if (e.type != type)
            continue;
        if (e.borrowed)
            return *e.borrowed;
        if (!e.owned)
            e.owned = std::shared_ptr<ChangeNotifier>(e.factory());
        return *e.owned;
    }
    throw std::logic_error(std::string("state object not registered: ") + type.name());
}
