#pragma once

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <time.h>

// The PC's zone for one scope: the C runtime (tzset) and Qt (local QDateTime,
// QTimeZone::systemTimeZone) both follow TZ. The zone before comes back at the end.
class PinnedTimeZone
{
public:
    explicit PinnedTimeZone(const char* zone) : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~PinnedTimeZone()
    {
        if (had_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }
    PinnedTimeZone(const PinnedTimeZone&) = delete;
    PinnedTimeZone& operator=(const PinnedTimeZone&) = delete;

private:
    QByteArray saved_;
    bool had_;
};

// A real tzdata zone with a day of each daylight-saving change: a wall-clock
// time in the spring gap (it never happens on the PC's clock) and one in the
// autumn fold (it happens twice).
struct RealZone
{
    const char* Zone;
    QDate SpringDay;
    QTime InGap;
    QDate AutumnDay;
    QTime InFold;
};

inline const RealZone RealZones[] = {
    {"Europe/Budapest", QDate(2026, 3, 29), QTime(2, 30), QDate(2026, 10, 25), QTime(2, 30)},
    {"America/New_York", QDate(2026, 3, 8), QTime(2, 30), QDate(2026, 11, 1), QTime(1, 30)},
    // Nothing special here: the same wall-clock times as in Central Europe.
    {"UTC", QDate(2026, 3, 29), QTime(2, 30), QDate(2026, 10, 25), QTime(2, 30)},
};

inline void PrintTo(const RealZone& zone, std::ostream* out)
{
    *out << zone.Zone;
}

inline std::string RealZoneName(const ::testing::TestParamInfo<RealZone>& info)
{
    std::string name = info.param.Zone;
    for (char& c : name)
        c = (c == '/' ? '_' : c);
    return name;
}

// A test fixture (`Base`, ::testing::Test or a window fixture) run in each of
// `RealZones`: the zone is pinned before the fixture is set up and released
// after it is torn down. Instantiate with
// INSTANTIATE_TEST_SUITE_P(RealZones, Suite, ::testing::ValuesIn(RealZones), RealZoneName).
template <class Base = ::testing::Test>
class InRealZone : public Base, public ::testing::WithParamInterface<RealZone>
{
protected:
    void SetUp() override
    {
        pinned_.emplace(GetParam().Zone);
        Base::SetUp();
        ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray(GetParam().Zone)) << "Qt does not follow TZ";
        // The case is a real change of this zone's clock (none in UTC).
        const QDateTime gap(GetParam().SpringDay, GetParam().InGap);
        const bool changes = QTimeZone::systemTimeZone().hasDaylightTime();
        ASSERT_EQ(gap.isValid() && gap.time() == GetParam().InGap, !changes) << "not in the spring gap";
    }
    void TearDown() override
    {
        Base::TearDown();
        pinned_.reset();
    }
    const RealZone& zone() const { return GetParam(); }

private:
    std::optional<PinnedTimeZone> pinned_;
};
