#pragma once

#include <QString>

#include <functional>

// Calls visit for every input source (0, 1, 2) and payment code (0..12) that the payment
// configuration allows, with the log label "Untersuche <input source> <payment type>".
// The price checks of products and of transfer price models walk the same combinations.
void forEachAllowedPayment(const std::function<void(int inputSource, int paymentCode, const QString &label)> &visit);
