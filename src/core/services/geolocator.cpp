/*
 * Turns the platform's position source into one-shot, time-limited position answers. QtGeolocator
 * creates Qt's default source lazily and turns a single requestUpdate into a PositionReply.
 * Between calls it keeps only the source and whether access was ever refused, and its permission
 * answers read that flag. Geolocator holds the run's IGeolocator, created on demand. It races that
 * geolocator's getCurrentPosition against a pause on the application clock. Both waits use a
 * shared state object with a CoWaitList: the first outcome is stored, later ones are ignored, and
 * the waiters are woken.
 */
#include "core/services/geolocator.h"

#include "core/utils/app_clock.h"
#include "core/utils/co_wait_list.h"
#include "core/utils/detached.h"

#include <QCoroSignal>
#include <QDebug>
#include <QGeoPositionInfoSource>

namespace {
// Empty until instance() is first called. setInstance(nullptr) empties it again, so the next
// instance() builds a fresh QtGeolocator.
std::unique_ptr<IGeolocator> &runGeolocator() {
    static std::unique_ptr<IGeolocator> geolocator;
    return geolocator;
}
} // namespace

QtGeolocator::QtGeolocator() = default;
QtGeolocator::~QtGeolocator() = default;

QGeoPositionInfoSource *QtGeolocator::source() {
    // Creation is tried only once. On a platform without a source every later call returns null
    // without trying again.
    if (!m_triedSource) {
        m_triedSource = true;
        m_source.reset(QGeoPositionInfoSource::createDefaultSource(nullptr));
    }
    return m_source.get();
}

QCoro::Task<bool> QtGeolocator::isLocationServiceEnabled() {
    QGeoPositionInfoSource *positions = source();
    // A source that offers no positioning method counts as switched off, the same as having no
    // source at all.
    co_return positions &&
        positions->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
}

QCoro::Task<LocationPermission> QtGeolocator::checkPermission() {
    // Never reports a grant. It reads denied only after an AccessError has been seen, and
    // undetermined otherwise.
    co_return m_accessRefused ? LocationPermission::denied : LocationPermission::undetermined;
}

QCoro::Task<LocationPermission> QtGeolocator::requestPermission() {
    // Nothing to ask through: the platform asks when a position is requested.
    co_return m_accessRefused ? LocationPermission::denied : LocationPermission::undetermined;
}

QCoro::Task<PositionReply> QtGeolocator::getCurrentPosition() {
    QGeoPositionInfoSource *positions = source();
    if (!positions)
        co_return PositionReply::failed(PositionReply::Failure::unavailable);

    // Shared by the two handlers. The handlers are tied to `context`, a local of this coroutine,
    // so they disconnect when the call returns and no longer touch the shared source.
    struct Outcome {
        CoWaitList waiters;
        std::optional<PositionReply> reply;
    };
    auto outcome = std::make_shared<Outcome>();
    QObject context;
    QObject::connect(positions, &QGeoPositionInfoSource::positionUpdated, &context,
                     [outcome](const QGeoPositionInfo &info) {
                         // The first signal settles the answer; for example, an error that arrives
                         // after a position is ignored.
                         if (outcome->reply)
                             return;
                         outcome->reply = info.isValid()
                                              ? PositionReply::at(info.coordinate())
                                              : PositionReply::failed(PositionReply::Failure::unavailable);
                         outcome->waiters.wakeAll();
                     });
    QObject::connect(positions, &QGeoPositionInfoSource::errorOccurred, &context,
                     [outcome](QGeoPositionInfoSource::Error error) {
                         if (outcome->reply)
                             return;
                         using Failure = PositionReply::Failure;
                         // AccessError maps to accessDenied and UpdateTimeoutError to timedOut.
                         // Any other error maps to unavailable.
                         outcome->reply = PositionReply::failed(
                             error == QGeoPositionInfoSource::AccessError          ? Failure::accessDenied
                             : error == QGeoPositionInfoSource::UpdateTimeoutError ? Failure::timedOut
                                                                                   : Failure::unavailable);
                         outcome->waiters.wakeAll();
                     });
    // The source is given the same 15000 ms limit that Geolocator::currentPosition enforces
    // separately on the application clock.
    positions->requestUpdate(int(Geolocator::kPositionTimeout.count()));
    co_await outcome->waiters.wait();
    // Only the two handlers wake the waiters, and each one sets the reply first, so the reply is
    // filled here.
    if (outcome->reply->failure == PositionReply::Failure::accessDenied)
        m_accessRefused = true;
    co_return PositionReply(*outcome->reply);
}

IGeolocator &Geolocator::instance() {
    std::unique_ptr<IGeolocator> &geolocator = runGeolocator();
    // Created lazily, so a run that never asks for a position never creates a source.
    if (!geolocator)
        geolocator = std::make_unique<QtGeolocator>();
    return *geolocator;
}

void Geolocator::setInstance(std::unique_ptr<IGeolocator> geolocator) {
    runGeolocator() = std::move(geolocator);
}

QCoro::Task<PositionReply> Geolocator::currentPosition() {
    // Whichever ends first, the request or the time limit, gives the answer; the other finds it taken.
    struct Race {
        CoWaitList waiters;
        std::optional<PositionReply> reply;
        void settle(const PositionReply &answer) {
            if (reply)
                return;
            reply = answer;
            waiters.wakeAll();
        }
    };
    auto race = std::make_shared<Race>();
    // Each racer holds the Race by shared_ptr, so the loser can still settle harmlessly after
    // currentPosition has returned.
    auto request = [](std::shared_ptr<Race> race, IGeolocator *geolocator) -> QCoro::Task<> {
        race->settle(co_await geolocator->getCurrentPosition());
    };
    auto limit = [](std::shared_ptr<Race> race) -> QCoro::Task<> {
        co_await AppClock::pause(Geolocator::kPositionTimeout);
        race->settle(PositionReply::failed(PositionReply::Failure::timedOut));
    };
    // Both racers run detached. With a position after 3 s the reply is that position, and the
    // limit fires at 15 s to find the reply already taken. With no answer at all, the limit
    // settles timedOut at 15 s.
    startDetached(request(race, &instance()), QStringLiteral("Position request"));
    startDetached(limit(race), QStringLiteral("Position time limit"));
    // A racer that settles before its first suspension has already set the reply here; waiting
    // then would have no one left to wake it.
    if (!race->reply)
        co_await race->waiters.wait();
    co_return PositionReply(*race->reply);
}
