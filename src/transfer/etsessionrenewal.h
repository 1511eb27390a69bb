#pragma once

#include "transfer/etnetworkinganswer.h"

#include <functional>

// A new session for a key account whose session the server no longer knows (code 4): the
// server restarted, or the customer sat on a page past the session's time-out. The customer
// is signed on again where he had signed on, with the login the customer record holds, and
// the caller repeats what the server refused. The requests run on the GUI thread's client
// and show no box; a failure is the caller's to report.
class ETSessionRenewal
{
public:
    enum class Outcome {
        Renewed,
        // A request failed; its answer tells why.
        Failed,
        // The customer had signed on, but the record holds no password to do it again.
        SignOnNeeded,
        // The server refused the login the record holds (the password was changed
        // elsewhere): the password is forgotten, the customer signs on himself.
        SignOnRefused,
    };

    // With signOn the new session is signed on with the customer's e-mail address and
    // password. The answer that failed goes to *failure when given. The session and the login
    // go to the controller given (empty: ServerURL).
    static Outcome renew(int keyAccount, bool signOn, ETNetworkingAnswer *failure = nullptr,
                         const QString &controllerUrl = QString());

    // What happens when the customer must sign on himself: the order wizard shows its login
    // page again, with a line saying why. Without a hook the request just fails.
    using SignOnHook = std::function<void(int keyAccount, Outcome why)>;
    static void setSignOnHook(const SignOnHook &hook);
    static void askForSignOn(int keyAccount, Outcome why);
};
