#pragma once

#include <QLoggingCategory>

// One logging category per subsystem folder, "lumo.<folder>". Their debug lines are off, so a
// normal run leaves the terminal quiet; warnings and criticals always show. Switch the debug
// lines on with QT_LOGGING_RULES, for example "lumo.*.debug=true" or "lumo.transfer.debug=true"
// (the order protocol's requests and answers, redacted). A picture file that cannot be used
// is named once per run; the warnings Qt's image plug-ins write about it show with their own
// debug lines, for example "qt.gui.imageio.jpeg.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lumoPlatform)
Q_DECLARE_LOGGING_CATEGORY(lumoCore)
Q_DECLARE_LOGGING_CATEGORY(lumoCatalog)
Q_DECLARE_LOGGING_CATEGORY(lumoItems)
Q_DECLARE_LOGGING_CATEGORY(lumoTemplates)
Q_DECLARE_LOGGING_CATEGORY(lumoDocument)
Q_DECLARE_LOGGING_CATEGORY(lumoCalendar)
Q_DECLARE_LOGGING_CATEGORY(lumoOrder)
Q_DECLARE_LOGGING_CATEGORY(lumoTransfer)
Q_DECLARE_LOGGING_CATEGORY(lumoUi)
Q_DECLARE_LOGGING_CATEGORY(lumoEditor)
Q_DECLARE_LOGGING_CATEGORY(lumoBrowse)
Q_DECLARE_LOGGING_CATEGORY(lumoWizard)
Q_DECLARE_LOGGING_CATEGORY(lumoAutobook)
Q_DECLARE_LOGGING_CATEGORY(lumoApp)

class QString;

// A name (a path, an address) as it goes into a log line: names from files and servers may be
// of any length, and one line must stay readable. Longer names keep their first and last
// characters around "…" and the count of the characters left out.
QString logName(const QString &name);
// An address for a log line: without its user information, query and fragment, which may
// hold secrets (redactAddress), and cut like a name.
QString logAddress(const QString &url);
