#pragma once

#include <QString>

// The moderation endpoints the moderation pages' tests look for in the stand-in's request log.
inline const QString kPendingProductsPath = QStringLiteral("/api/moderator/pending/");
inline const QString kProductDecisionPath = QStringLiteral("/api/moderator/action/");
inline const QString kPendingProfilesPath = QStringLiteral("/api/users/moderator/pending-profiles/");
inline const QString kProfileDecisionPath = QStringLiteral("/api/users/moderator/action-profile/");
