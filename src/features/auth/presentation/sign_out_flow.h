#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

// Signing out of either console: the question, then the service's sign-out and the session's end.
class SignOutFlow {
public:
    struct Texts {
        QString title;
        QString content;
        QString confirm;
    };
    // The seller console's question ("core" texts).
    static Texts sellerTexts();

    // Asks over the context's window; on yes, tells the service (its answer is not looked at) and ends
    // the session, after which the guard shows the sign-in page. Gives whether the user said yes.
    static QCoro::Task<bool> run(QWidget *context, Texts texts);
};
