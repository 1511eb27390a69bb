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
    };

    // With signOn the new session is signed on with the customer's e-mail address and
    // password. The answer that failed goes to *failure when given.
    static Outcome renew(int keyAccount, bool signOn, ETNetworkingAnswer *failure = nullptr);

    // What happens when the customer must sign on himself: the order wizard shows its login
    // page again. Without a hook the request just fails.
    using SignOnHook = std::function<void(int keyAccount)>;
    static void setSignOnHook(const SignOnHook &hook);
    static void askForSignOn(int keyAccount);
};
