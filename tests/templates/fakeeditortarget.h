#pragma once

#include "app/etapplicationcontroller.h"
#include "templates/etphotofuneditortarget.h"
#include "templates/etphotofuntemplate.h"
#include "templates/ettheme.h"
#include "ui/etcontroller.h"
#include "ui/etprogrammode.h"

#include <QStringList>

// An editor for the template tabs to talk to: its product's shape is set by the test and
// every operation the tabs call is written to the log.
class FakeEditorTarget : public ETController, public ETPhotoFunEditorTarget
{
public:
    FakeEditorTarget()
        : ETController(0)
    {
    }

    // Makes this editor the current controller (through the photo-book editor mode).
    void makeCurrent()
    {
        ETProgramMode *mode = ETApplicationController::instance()->mode(12);
        mode->setController(this);
        ETApplicationController::instance()->changeTo(12);
    }

    bool isOnePage() const override { return onePage; }
    bool isSimplex() const override { return simplex; }
    bool isHorizontal() const override { return horizontal; }
    void setTemplateOnAllPages(ETPhotoFunTemplate *photoFunTemplate, bool flag, int strategy) override
    {
        log << QStringLiteral("setTemplateOnAllPages %1 %2 %3")
                   .arg(photoFunTemplate ? photoFunTemplate->name() : QStringLiteral("null"))
                   .arg(flag)
                   .arg(strategy);
    }
    void changeTemplateByDoubleClick(ETPhotoFunTemplate *photoFunTemplate) override
    {
        log << QStringLiteral("changeTemplateByDoubleClick %1")
                   .arg(photoFunTemplate ? photoFunTemplate->name() : QStringLiteral("null"));
    }
    void downloadMoreBackgrounds() override { log << QStringLiteral("downloadMoreBackgrounds"); }
    void downloadMoreContent() override { log << QStringLiteral("downloadMoreContent"); }
    ETTheme theme() const override { return editorTheme; }
    ETProductType productType() const override { return editorProductType; }

    bool onePage = false;
    bool simplex = false;
    bool horizontal = true;
    ETTheme editorTheme = ETTheme(QStringLiteral("normal"));
    ETProductType editorProductType = ETProductType(6);
    QStringList log;
};
