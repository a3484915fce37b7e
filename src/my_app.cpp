#include "my_app.h"

#include "core/router/app_router.h"
#include "i18n/locale_settings.h"

#include <QLocale>
#include <QVBoxLayout>

MyApp::MyApp(AuthProvider &auth, QWidget *parent) : QWidget(parent), m_auth(auth), m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("rootView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&LocaleSettings::instance(), &LocaleSettings::localeChanged, this, &MyApp::build, Qt::QueuedConnection);
    build();
}

MyApp::~MyApp() = default;

void MyApp::build() {
    // The toolkit's own texts (standard dialogs, date pickers) follow the interface language.
    QLocale::setDefault(QLocale(AppLocaleUtils::languageCode(LocaleSettings::instance().currentLocale())));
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
