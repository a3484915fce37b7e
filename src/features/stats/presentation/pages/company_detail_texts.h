#pragma once

#include "features/stats/data/models/company_model.h"

#include <QString>
#include <optional>

// The texts of the company details page that follow rules of their own.
namespace CompanyDetailTexts {
// Whether a field shows: not for none, an empty or blank text, or exactly "-".
bool fieldShows(const std::optional<QString> &value);
// The shortest decimal form that reads back as the same number, always with a decimal point (41.0).
QString coordinate(double value);
// The latitude and the longitude joined by ", "; a missing coordinate is written 0.0.
QString location(const CompanyLocation &location);
} // namespace CompanyDetailTexts
