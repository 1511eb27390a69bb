#pragma once

#include <QString>

#include <functional>

// How the ground tells the user something. The ground itself only logs; the GUI installs a
// handler at start that shows the report as a box. Without a handler (batch modes never
// install one) and on any thread but the GUI thread, a report stays in the log.
class ETUserReport
{
public:
    struct Handler
    {
        // A configuration file could not be parsed.
        std::function<void(const QString &path, int line, int column, const QString &message)> xmlError;
        // A warning with an OK button.
        std::function<void(const QString &title, const QString &text)> warning;
    };

    // Installed once by the GUI at start; an empty handler goes back to logging only.
    static void setHandler(const Handler &handler);

    // A batch run never shows a widget; decided before anything reads a configuration.
    static void setBatchMode(bool batch);
    static bool batchMode();
    // The option of the batch run ("-Q"), which stands before each line it says in place of a
    // box; none: the lines stand as they are.
    static void setBatchOption(const QString &option);
    // The line as the batch run says it.
    static QString batchLine(const QString &line);

    // True on the GUI thread of a widget application outside batch mode.
    static bool canShowWidgets();

    // Both log nothing themselves: the caller has logged already. They reach the handler only
    // on the GUI thread; the handler answers batch mode itself.
    static void xmlError(const QString &path, int line, int column, const QString &message);
    static void warning(const QString &title, const QString &text);
};
