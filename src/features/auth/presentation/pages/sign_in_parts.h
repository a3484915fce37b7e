#pragma once

#include "features/auth/data/auth_service.h"

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class AuthPageFrame;
class AuthProvider;
class AuthSubmitButton;
class LoginAppBar;
class PinCodeField;
class QVBoxLayout;
class QWidget;

// The blocks the sign-in pages repeat: their header back to the sign-in page, the code field with its
// hint, the submit button's state, the password rule they share and the roads of a sent request.
namespace SignInParts {
// Opens a new sign-in page, which takes the place of every page on the page's navigator.
void goToSignIn(QWidget *page);
// The header whose button does that. `page` may still be in construction: it is used only on a press.
LoginAppBar *signInHeader(std::function<void()> goToSignIn);
template <typename Page>
LoginAppBar *signInHeader(Page *page) {
    return signInHeader(std::function<void()>([page] { goToSignIn(page); }));
}

// The four-cell code field, centred in `column`, then after `gap` its hint (grey, 14) named `hintName`;
// the hint labels the field for screen readers.
PinCodeField *addCodeField(QVBoxLayout *column, QWidget *page, const QString &hintName, int gap);

// The submit button: usable while the input is `ready` and no request is out; spinning while `busy`.
void showSubmitState(AuthSubmitButton *button, bool ready, bool busy);

// False, after the error notice of auth.passwordsNotMatch, when the two texts differ.
bool passwordsMatch(QWidget *page, const QString &password, const QString &confirmation);

// A password recovery request: the progress bar at 0.3, the focus away, 0.6, then `request`. A success
// fills the bar and, half a second later, runs `onSuccess`; a failure empties the bar and shows the
// notice of its message. False when the page went meanwhile.
QCoro::Task<bool> sendRecoveryRequest(AuthPageFrame *page, std::function<QCoro::Task<AuthResponse>()> request,
                                      std::function<void()> onSuccess);

// After the session state took a true answer: the user counts as signed in at once (the route guard
// moves on to "/") even when the page was replaced meanwhile (a language switch rebuilds every page);
// the page, while it is still there, fills its bar and pauses a second before it moves on. `page` is
// null when it went during the request; false when it is gone.
QCoro::Task<bool> enterSession(AuthPageFrame *page, AuthProvider &session);
} // namespace SignInParts
