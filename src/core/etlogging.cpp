#include "core/etlogging.h"

// QtInfoMsg as the least level: debug lines only when a rule asks for them.
Q_LOGGING_CATEGORY(lumoPlatform, "lumo.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoCore, "lumo.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoCatalog, "lumo.catalog", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoItems, "lumo.items", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoTemplates, "lumo.templates", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoDocument, "lumo.document", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoCalendar, "lumo.calendar", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoOrder, "lumo.order", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoTransfer, "lumo.transfer", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoUi, "lumo.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoEditor, "lumo.editor", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoBrowse, "lumo.browse", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoWizard, "lumo.wizard", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoAutobook, "lumo.autobook", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoApp, "lumo.app", QtInfoMsg)
