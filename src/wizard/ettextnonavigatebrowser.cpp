/*
 * Clicks change nothing here: external opening is off and doSetSource() does nothing.
 */
#include "wizard/ettextnonavigatebrowser.h"

ETTextNoNavigateBrowser::ETTextNoNavigateBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenExternalLinks(false);
}

void ETTextNoNavigateBrowser::doSetSource(const QUrl &, QTextDocument::ResourceType)
{
}
