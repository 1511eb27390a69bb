#pragma once

// The error code of one exchange with the order server: the head error code of a server
// answer (below 3000), 3000 + libcurl's result or 3000 + an HTTP status of 300 or more,
// or the program's own codes (2000 list not saved, 5000 no server found, 7777 not sent).
// Codes fall into categories; category 0 is no error (0, 33, 49, 53, 85, 533).
class ETNetworkingError
{
public:
    explicit ETNetworkingError(int code = 0)
        : m_code(code)
    {
    }

    int code() const { return m_code; }
    // Logs the code and keeps it.
    void raise(int code);
    int category() const { return category(m_code); }
    bool isError() const { return category() != 0; }

    static int category(int code);

private:
    int m_code;
};
