#include "features/moderator/presentation/provider/moderator_navigation.h"

void ModeratorPageNotifier::setValue(ModeratorMenuPage page) {
    if (page == m_value)
        return;
    m_value = page;
    notifyListeners();
}

ModeratorPageNotifier &ModeratorNavigation::currentPage() {
    static ModeratorPageNotifier *page = new ModeratorPageNotifier; // lives for the run
    return *page;
}
