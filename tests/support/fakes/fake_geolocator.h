#pragma once

#include "core/services/geolocator.h"
#include "core/utils/co_wait_list.h"

#include <QList>
#include <QString>

// A geolocator that answers as the test scripted it and records the calls ("enabled", "check",
// "request", "position"). `requestAnswer` is what the permission request gives; a position that never
// arrives (`positionNeverArrives`) lets the caller's time limit end the request.
class FakeGeolocator : public IGeolocator {
public:
    bool serviceEnabled = true;
    LocationPermission permission = LocationPermission::whileInUse;
    LocationPermission requestAnswer = LocationPermission::whileInUse;
    PositionReply position = PositionReply::at(QGeoCoordinate(40.7831, 72.3442));
    bool positionNeverArrives = false;
    QList<QString> calls;

    QCoro::Task<bool> isLocationServiceEnabled() override {
        calls.append(QStringLiteral("enabled"));
        co_return serviceEnabled;
    }
    QCoro::Task<LocationPermission> checkPermission() override {
        calls.append(QStringLiteral("check"));
        co_return permission;
    }
    QCoro::Task<LocationPermission> requestPermission() override {
        calls.append(QStringLiteral("request"));
        permission = requestAnswer;
        co_return requestAnswer;
    }
    QCoro::Task<PositionReply> getCurrentPosition() override {
        calls.append(QStringLiteral("position"));
        if (positionNeverArrives)
            co_await m_never.wait();
        co_return PositionReply(position); // a copy: the next call gives the same answer
    }

    static FakeGeolocator *install() {
        auto fake = std::make_unique<FakeGeolocator>();
        FakeGeolocator *raw = fake.get();
        Geolocator::setInstance(std::move(fake));
        return raw;
    }

private:
    CoWaitList m_never;
};
