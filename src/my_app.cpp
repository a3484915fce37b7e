#include "my_app.h"

#include "core/router/app_router.h"
#include "i18n/locale_settings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>

MyApp::MyApp(AuthProvider &auth, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("rootView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&LocaleSettings::instance(), &LocaleSettings::localeChanged, this, &MyApp::build,
            Qt::QueuedConnection);
    build();
}

MyApp::~MyApp() = default;

namespace {
// The toolkit's own texts (standard dialogs, date pickers, context menus) follow the interface language.
void applyToolkitLanguage(const QString &code) {
    QLocale::setDefault(QLocale(code));
    static QTranslator *toolkit = nullptr;
    if (toolkit) {
        QCoreApplication::removeTranslator(toolkit);
        delete toolkit;
        toolkit = nullptr;
    }
    auto *next = new QTranslator;
    if (next->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(next);
        toolkit = next;
    } else {
        delete next; // Uzbek and English use the toolkit's built-in texts
    }
}
} // namespace

void MyApp::build() {
    applyToolkitLanguage(AppLocaleUtils::languageCode(LocaleSettings::instance().currentLocale()));
    std::unique_ptr<Navigator> previous = std::move(m_navigator);
    m_navigator = AppRouter::createRouter(m_auth);
    m_layout->addWidget(m_navigator.get());
    if (previous) {
        m_layout->removeWidget(previous.get());
        previous.release()->deleteLater();
    }
    ++m_buildCount;
    emit built();
}
