#pragma once

#include "i18n/app_locale.h"

#include <QLocale>
#include <QObject>
#include <functional>
#include <optional>

// The process-wide current interface language. A change is announced once, and only when the language
// really changes; whoever rebuilds views in reaction queues that work itself.
class LocaleSettings : public QObject {
    Q_OBJECT
public:
    static LocaleSettings &instance();

    // Makes the language current; not taken from the device.
    AppLocale setLocale(AppLocale locale);

    // Matches the device's first preferred language to the list and makes it current.
    AppLocale useDeviceLocale();

    // The current language; the base language before any was set.
    AppLocale currentLocale() const;

    bool takenFromDevice() const { return m_fromDevice; }

    // The first of the device's preferred interface languages.
    static QLocale devicePreferredLocale();

    // Seam for tests: where the device's language comes from (the system locale by default).
    using DeviceLocaleSource = std::function<QLocale()>;
    void setDeviceLocaleSource(DeviceLocaleSource source);

    // Forgets the current language (tests only).
    void resetForTests();

signals:
    void localeChanged(AppLocale locale);

private:
    LocaleSettings() = default;
    AppLocale makeCurrent(AppLocale locale, bool fromDevice);

    std::optional<AppLocale> m_current;
    bool m_fromDevice = false;
    DeviceLocaleSource m_deviceSource;
};
