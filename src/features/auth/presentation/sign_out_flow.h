#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

// Signing out of either console: the question, then the session's end on this machine and the
// service's sign-out.
class SignOutFlow {
public:
    struct Texts {
        QString title;
        QString content;
        QString confirm;
        QString no; // empty: `core.no`
    };
    // The seller console's question ("core" texts) and the moderator console's ("moderator" texts).
    static Texts sellerTexts();
    static Texts moderatorTexts();

    // Asks over the context's window; on yes, signs out (below). Gives whether the user said yes. The
    // question closes when the context goes.
    static QCoro::Task<bool> run(QWidget *context, Texts texts);

    // Ends the session here at once: the guard shows the sign-in page, and the session's keys leave the
    // store and the credential store. The service's sign-out call goes out first, with the session's own
    // credentials, and is not waited for: it ends by itself within its deadline, and its answer is not
    // looked at (an ended session's reply changes nothing here, neither this session nor a later one).
    static void signOut();
};
