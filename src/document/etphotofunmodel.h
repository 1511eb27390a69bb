#pragma once

#include "catalog/etproducttype.h"
#include "templates/ettheme.h"

#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QString>

class ETPhotoFunTemplate;

// A designed photo product: its product type, theme, project file and the types of its
// pages. For now the document knows its pages by type only; their areas and the page
// list model come with the editor.
class ETPhotoFunModel : public QObject
{
    Q_OBJECT

public:
    // Page type of a normal (inner) page.
    static constexpr int NormalPageType = 16;

    explicit ETPhotoFunModel(QObject *parent = nullptr);

    QFileInfo fileInfo() const { return m_fileInfo; }
    void setFileInfo(const QFileInfo &file) { m_fileInfo = file; }
    virtual QString fileSuffix() const;

    // Reads the project file named by fileInfo(): product type, theme and page types.
    // False when the file cannot be read or was written by a newer program version.
    virtual bool load();

    ETProductType productType() const { return m_productType; }
    virtual void setProductType(const ETProductType &type);
    // A copy of the document's theme from the theme list (the default theme when unknown).
    ETTheme theme() const;
    QString themeId() const { return m_themeId; }
    void setThemeId(const QString &id) { m_themeId = id; }

    // Lays the product out anew from a preview template: its product type and the page
    // types the type configuration gives for a new product.
    virtual void setTemplate(ETPhotoFunTemplate *photoFunTemplate);

    QList<int> pageTypes() const { return m_pageTypes; }
    int numberOfPages() const { return int(m_pageTypes.size()); }
    int numberOfNormalPages() const;

signals:
    void productTypeChanged(const ETProductType &type);

protected:
    // Loads the file, then points the file info at the ".qpb" beside it, so that a
    // document opened from another suffix is saved as a project file and never over it.
    void loadFromFile(const QFileInfo &file);
    // The page count a new product of this kind starts with.
    virtual int newProductPageCount(const ETProductType &type) const;

private:
    QFileInfo m_fileInfo;
    ETProductType m_productType;
    QString m_themeId = QStringLiteral("normal");
    QList<int> m_pageTypes;
};

class ETPhotoFunModelFotoBook : public ETPhotoFunModel
{
    Q_OBJECT
public:
    explicit ETPhotoFunModelFotoBook(QObject *parent = nullptr);
    explicit ETPhotoFunModelFotoBook(const QFileInfo &file);

protected:
    int newProductPageCount(const ETProductType &type) const override;
};

class ETPhotoFunModelCalendar : public ETPhotoFunModel
{
    Q_OBJECT
public:
    explicit ETPhotoFunModelCalendar(QObject *parent = nullptr);
    explicit ETPhotoFunModelCalendar(const QFileInfo &file);
};

class ETPhotoFunModelCard : public ETPhotoFunModel
{
    Q_OBJECT
public:
    explicit ETPhotoFunModelCard(QObject *parent = nullptr);
    explicit ETPhotoFunModelCard(const QFileInfo &file);
};

class ETPhotoFunModelGift : public ETPhotoFunModel
{
    Q_OBJECT
public:
    explicit ETPhotoFunModelGift(QObject *parent = nullptr);
    explicit ETPhotoFunModelGift(const QFileInfo &file);
};
