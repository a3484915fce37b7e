#pragma once

#include <QGeoCoordinate>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QGeoPositionInfoSource;

// What the platform says about using the device's location.
enum class LocationPermission { denied, deniedForever, whileInUse, always, undetermined };

// The answer to a position request: the position, or why there is none.
struct PositionReply {
    enum class Failure { none, accessDenied, unavailable, timedOut };
    std::optional<QGeoCoordinate> position;
    Failure failure = Failure::unavailable;

    static PositionReply at(const QGeoCoordinate &point) { return {point, Failure::none}; }
    static PositionReply failed(Failure failure) { return {std::nullopt, failure}; }
};

// The device's geolocation.
class IGeolocator {
public:
    virtual ~IGeolocator() = default;
    // Whether a location service is there and switched on.
    virtual QCoro::Task<bool> isLocationServiceEnabled() = 0;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    // Asks the user once; gives the answer.
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // One position with the platform's default accuracy.
    virtual QCoro::Task<PositionReply> getCurrentPosition() = 0;
};

// Geolocation through Qt Positioning's default source. The service counts as on when a source exists
// with some positioning method. This Qt has no permission interface: the permission reads as
// undetermined (the platform asks the user itself on the first request) until a request was refused
// with an access error, and then as refused.
class QtGeolocator : public IGeolocator {
public:
    QtGeolocator();
    ~QtGeolocator() override;

    QCoro::Task<bool> isLocationServiceEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<PositionReply> getCurrentPosition() override;

private:
    QGeoPositionInfoSource *source();

    std::unique_ptr<QGeoPositionInfoSource> m_source;
    bool m_triedSource = false;
    bool m_accessRefused = false;
};

// The geolocator of the run; tests put a fake in its place.
class Geolocator {
public:
    // How long a position request may take before it counts as failed (on the application's clock).
    static constexpr std::chrono::milliseconds kPositionTimeout{15000};

    static IGeolocator &instance();
    // Replaces the geolocator of the run (null restores Qt's).
    static void setInstance(std::unique_ptr<IGeolocator> geolocator);

    // The run's getCurrentPosition, ended as timed out after kPositionTimeout when it has not answered.
    static QCoro::Task<PositionReply> currentPosition();
};
