#pragma once

#include <QString>

// The address of a company's logo or photo from the path the service sent: the empty text stays empty,
// a path beginning "http" stays, one beginning "/" gets the service's origin in front, any other the
// origin and "/". Case-sensitive; "http://" is never changed to "https://".
QString companyMediaUrl(const QString &path, const QString &baseUrl);
// The same on the origin of the run's service client.
QString companyMediaUrl(const QString &path);
