#pragma once

#include "wizard/etwizardscreencollectdata.h"

#include <QString>

#include <memory>

class ETCDBurnHelper;
class ETCDFilesGenerator;
class ETCDOrderPreparation;
class ETFotoBookOptimizer;

// The working screen of both CD wizards: as soon as it appears it prepares the orders,
// writes the CD content, builds the ISO image and, with a recorder, burns it, showing each
// step. A burner that writes no disc leaves the image where the customer chose; a recorder's
// image is deleted after the burn. After a failure the customer may try again from the
// burner screen or give up, which closes the wizard as cancelled.
//
// The CD sent by mail carries one folder per selected order, each registered with the
// server; the CD for a store carries the whole basket with one order text.
class ETWizardScreenBurn : public ETWizardScreenCollectData
{
    Q_OBJECT

public:
    ETWizardScreenBurn(const QString &name, ETOrderWizard *wizard, bool mailOrder);
    ~ETWizardScreenBurn() override;

    bool isComplete() override;
    bool atShow() override;
    bool appropriate() override;
    bool doWork() override;

    bool isMailOrder() const { return m_mailOrder; }
    bool isFinished() const { return m_finished; }
    QString imagePath() const { return m_imagePath; }

public slots:
    // Stops the preparation and a running image build or burn, and waits for the burn thread.
    void cancel() override;

protected:
    // The preparation's progress events (1002): -1 advances the bar, another value sets it.
    bool event(QEvent *event) override;

private:
    // False when the image or the burn failed; `told` when the failure had its own message.
    bool burnIt(bool *told);

    bool m_mailOrder;
    QString m_imagePath;
    bool m_finished = false;
    std::unique_ptr<ETCDBurnHelper> m_helper;
    // In this order: the generator uses the content, the content the preparation run.
    std::unique_ptr<ETFotoBookOptimizer> m_preparation;
    std::unique_ptr<ETCDOrderPreparation> m_content;
    std::unique_ptr<ETCDFilesGenerator> m_generator;
};
