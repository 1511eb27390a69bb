#pragma once

#include <QString>

// The one redaction every log of protocol traffic goes through: the debug log, the trace
// "network.log" and the order log. Masked are the texts of the elements "pwd", "password",
// "sec_answer" and "ocsid"; of "cc_number" and "debit_account_number" only the last four
// digits stay; the text of "cc_validation_code" is removed; the values of the headers
// "Authorization" and "Proxy-Authorization" are masked, and so is the user name of libcurl's
// lines on authentication ("Server auth using Basic with user '***'"). An element whose end
// tag is missing (a text cut short) is masked to the end of the text, so a cut never leaks a
// secret.
QString redactSecrets(const QString &text);

// The text of one element of that name as the redaction above leaves it: masked, cut to its
// last four digits or removed for the secret elements, unchanged for any other.
QString redactElementText(const QString &elementName, const QString &text);

// An address as a log may show it: without its user information, query and fragment, which
// may hold secrets ("https://kunde:pw@h.example/p?token=1#x" becomes "https://h.example/p").
// A reference without a scheme ("/p?token=1") loses its query and fragment.
QString redactAddress(const QString &address);

// Every address in a text of libcurl's trace (its own lines, request lines, headers such as
// "Location") as redactAddress leaves it: absolute addresses anywhere, paths with a query
// where a word begins, and the values of the headers naming an address.
QString redactAddresses(const QString &text);
