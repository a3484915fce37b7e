#include "i18n/locale_settings.h"

LocaleSettings &LocaleSettings::instance() {
    static LocaleSettings settings;
    return settings;
}

AppLocale LocaleSettings::setLocale(AppLocale locale) {
    return makeCurrent(locale, false);
}

QLocale LocaleSettings::devicePreferredLocale() {
    // The first of the device's preferred languages (LANGUAGE, then the locale settings, on this
    // desktop), not only the locale of formats.
    const QStringList preferred = QLocale::system().uiLanguages();
    return preferred.isEmpty() ? QLocale::system() : QLocale(preferred.first());
}

AppLocale LocaleSettings::useDeviceLocale() {
    const QLocale device = m_deviceSource ? m_deviceSource() : devicePreferredLocale();
    // The language code alone decides; script and region are passed along as the platform reports them.
    QString language = QLocale::languageToCode(device.language());
    QString script =
        device.script() == QLocale::AnyScript ? QString() : QLocale::scriptToCode(device.script());
    QString region = device.territory() == QLocale::AnyTerritory
                         ? QString()
                         : QLocale::territoryToCode(device.territory());
    return makeCurrent(AppLocaleUtils::parseLocaleParts(language, script, region), true);
}

AppLocale LocaleSettings::currentLocale() const {
    return m_current.value_or(AppLocaleUtils::baseLocale);
}

void LocaleSettings::setDeviceLocaleSource(DeviceLocaleSource source) {
    m_deviceSource = std::move(source);
}

void LocaleSettings::resetForTests() {
    m_current.reset();
    m_fromDevice = false;
}

AppLocale LocaleSettings::makeCurrent(AppLocale locale, bool fromDevice) {
    const bool changed = currentLocale() != locale;
    m_current = locale;
    m_fromDevice = fromDevice;
    if (changed)
        emit localeChanged(locale);
    return locale;
}
