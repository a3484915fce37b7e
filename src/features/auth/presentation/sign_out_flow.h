#pragma once

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

// Signing out of either console: the question, then the service's sign-out and the session's end.
class SignOutFlow {
public:
    struct Texts {
        QString title;
        QString content;
        QString confirm;
        QString no; // empty: `core.no`
    };
    // The seller console's question ("core" texts).
    static Texts sellerTexts();

    // Asks over the context's window; on yes, tells the service (its answer is not looked at) and ends
    // the session, after which the guard shows the sign-in page. Gives whether the user said yes.
    // `onConfirmed` runs after the yes, before the service's sign-out is sent (the caller shows that it is
    // busy). The question closes when the context goes.
    static QCoro::Task<bool> run(QWidget *context, Texts texts, std::function<void()> onConfirmed = {});
};
