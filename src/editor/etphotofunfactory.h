#pragma once

#include "app/etmodefactory.h"

class ETPhotoFunController;
class QWidget;

// Builds the editor mode of one product kind: its page on the mode stack, the mode's
// controller and head-bar button (home), the multi-selection flag and the link from the
// mode's activation to the controller.
class ETPhotoFunFactory : public ETModeFactory
{
    Q_OBJECT

public:
    ETPhotoFunFactory(const char *name, ETPhotoFunController *controller, int modeId, bool multiSelection,
                      const QString &title);

    int modeId() const { return m_modeId; }
    void build() override;

protected:
    virtual QWidget *createPage();

private:
    ETPhotoFunController *m_editor;
    int m_modeId;
    bool m_multiSelection;
    QString m_title;
};

class ETPhotoFunFactoryFotoBook : public ETPhotoFunFactory
{
    Q_OBJECT
public:
    static ETPhotoFunFactoryFotoBook *instance();

private:
    ETPhotoFunFactoryFotoBook();
};

class ETPhotoFunFactoryCalendar : public ETPhotoFunFactory
{
    Q_OBJECT
public:
    static ETPhotoFunFactoryCalendar *instance();

private:
    ETPhotoFunFactoryCalendar();
};

class ETPhotoFunFactoryGift : public ETPhotoFunFactory
{
    Q_OBJECT
public:
    static ETPhotoFunFactoryGift *instance();

private:
    ETPhotoFunFactoryGift();
};

class ETPhotoFunFactoryCard : public ETPhotoFunFactory
{
    Q_OBJECT
public:
    static ETPhotoFunFactoryCard *instance();

private:
    ETPhotoFunFactoryCard();
};
